// The desktop player's keys in a <recplay-player>, while it has the focus (or
// its page hands them on): the table the window reads too (player/keys.json),
// each command it names mapped to the element's and its player's calls.
import keyTable from '../../player/keys.json' with { type: 'json' };

// The browser's names (KeyboardEvent.key) of the keys the table names as Qt does.
const BROWSER_NAMES = { Space: ' ', Left: 'ArrowLeft', Right: 'ArrowRight', Esc: 'Escape' };

// A key as this file looks it up: "Ctrl+" when it asks for Ctrl (or Command),
// then its browser name, a single character in upper case.
const lookupName = (ctrl, key) => (ctrl ? 'Ctrl+' : '') + (key.length === 1 ? key.toUpperCase() : key);

// The table's keys the page takes: { name, command, repeats, ctrl } by lookup name.
const pageKeys = new Map(
  keyTable.keys
    .filter((k) => !k.in || k.in.includes('page'))
    .map((k) => {
      const ctrl = k.key.startsWith('Ctrl+') && k.key.length > 5;
      const key = ctrl ? k.key.slice(5) : k.key;
      return [lookupName(ctrl, BROWSER_NAMES[key] ?? key), { ...k, name: k.key, ctrl }];
    }),
);

// The table's entry for a key press: without Ctrl, Alt or Command a plain
// key's (those are the browser's), with Ctrl or Command alone a Ctrl entry's.
function entryFor(e) {
  if (e.altKey) return undefined;
  return pageKeys.get(lookupName(e.ctrlKey || e.metaKey, e.key));
}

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

  // A key pressed in the player: a command of the key table, or nothing.
  handle(e) {
    const entry = entryFor(e);
    const inside = e.composedPath()[0];
    const typing =
      inside instanceof HTMLSelectElement ||
      inside instanceof HTMLTextAreaElement ||
      (inside instanceof HTMLInputElement && inside.type !== 'checkbox');
    // A plain key typed into a field is the field's; a key with Ctrl is a shortcut there too.
    const taken = entry && (entry.ctrl || !typing);
    if (taken && entry.command === 'find') {
      // Only while the player has the focus, and only with a text index: the browser's own otherwise.
      if (!e.composedPath().includes(this.element) || !this.element.findField.available) return;
      e.preventDefault();
      this.commands.find();
      return;
    }
    if (this.element.findField.closeOnEscape(e)) return;
    if (typing || e.ctrlKey || e.altKey || e.metaKey) return;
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
    const run = taken && this.commands[entry.command];
    if (!run) return;
    e.preventDefault();
    this.element.wake();
    // A held key steps frame after frame, or mark after mark; it does not toggle.
    if (e.repeat && !entry.repeats) return;
    run();
  }
}

// Each command of the key table on the element and its player.
function commands(element) {
  const p = () => element.player;
  const on = (run) => () => element.command(run);
  return {
    pause: () => element.togglePlay(),
    fullScreen: () => element.toggleFullScreen(),
    frameBack: on(() => p().step(-1)),
    frameForward: on(() => p().step(1)),
    restart: on(() => p().restart()),
    slower: on(() => p().stepRate(-1)),
    faster: on(() => p().stepRate(1)),
    normalSpeed: on(() => p().setRate(1)),
    previousSection: on(() => p().stepSection(-1)),
    nextSection: on(() => p().stepSection(1)),
    previousMark: on(() => p().mark(-1)),
    nextMark: on(() => p().mark(1)),
    find: () => element.findField.open(),
  };
}
