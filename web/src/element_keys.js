// The desktop player's keys in a <recplay-player>, while it has the focus (or
// its page hands them on).
export class Keys {
  constructor(element) {
    this.element = element;
    this.focusByPointer = false; // how the focus came: decides what Space does on a control
    this.commands = commands(element);
    // Any gesture lets the sound out where the browser held it back.
    element.addEventListener(
      'pointerdown',
      () => {
        this.focusByPointer = true;
        element.wake();
      },
      true,
    );
    element.addEventListener('keydown', (e) => this.handle(e));
  }

  // A key pressed in the player: a command of the desktop player's keys, or nothing.
  handle(e) {
    if (this.element.findField.handleKey(e)) return;
    const inside = e.composedPath()[0];
    if (
      inside instanceof HTMLSelectElement ||
      (inside instanceof HTMLInputElement && inside.type !== 'checkbox') ||
      e.ctrlKey ||
      e.altKey ||
      e.metaKey
    )
      return;
    // Space presses a button or check box that the keyboard brought the focus
    // to; after a click on one it still plays and pauses. (The browser's own
    // :focus-visible turns on at any key press, so it cannot tell.)
    if (e.key === 'Tab') this.focusByPointer = false;
    if (
      e.key === ' ' &&
      (inside instanceof HTMLButtonElement || inside instanceof HTMLInputElement) &&
      !this.focusByPointer
    )
      return;
    if (e.key === 'Escape' && document.fullscreenElement) return; // the browser leaves full screen
    const run = this.commands[e.key];
    if (!run) return;
    e.preventDefault();
    this.element.wake();
    // A held key steps frame after frame, or mark after mark; it does not toggle.
    if (e.repeat && !['ArrowLeft', 'ArrowRight', ',', '.'].includes(e.key)) return;
    run();
  }
}

// Each key's command on the element and its player.
function commands(element) {
  const p = () => element.player;
  const on = (run) => () => element.command(run);
  const fullScreen = () => element.toggleFullScreen();
  return {
    ' ': () => element.togglePlay(),
    f: fullScreen,
    F: fullScreen,
    F11: fullScreen,
    Home: on(() => p().restart()),
    ArrowLeft: on(() => p().step(-1)),
    ArrowRight: on(() => p().step(1)),
    '[': on(() => p().stepRate(-1)),
    ']': on(() => p().stepRate(1)),
    Backspace: on(() => p().setRate(1)),
    PageUp: on(() => p().nextSection(-1)),
    PageDown: on(() => p().nextSection(1)),
    ',': on(() => p().mark(-1)),
    '.': on(() => p().mark(1)),
  };
}
