// The notices a <recplay-player> shows: a fault's message, the end, a
// section opening, and the sound device's prompts (sound held back until a
// gesture, and the like).
export class Notices {
  constructor(element) {
    this.element = element;
    this.box = element.$('notice');
  }

  // The notice on show, '' when none.
  get text() {
    return this.box.hidden ? '' : this.box.textContent;
  }

  show(text, error = false) {
    const { box, element } = this;
    box.textContent = text;
    box.classList.toggle('error', error);
    box.hidden = !text;
    // A fault's message takes a place of its own above the controls, the
    // picture giving way, so that it shows whole in the smallest box; other
    // notices lie over the picture's foot.
    if (error) element.$('controls').before(box);
    else if (box.parentNode !== element.$('stage')) element.$('stage').append(box);
  }

  // A section being opened (state 0) and opened (2): said while it takes.
  opening(state, section) {
    const T = this.element.T;
    if (state === 0 && section >= 0) this.show(`${T.opening} ${section + 1} ${T.section}…`);
    if (state === 2 && this.box.textContent.startsWith(T.opening)) this.show('');
  }

  // A notice of the sound device's, by its text's key; `on` false takes it
  // down (if it still shows).
  sound(key, on = true) {
    const text = this.element.T[key] || key;
    if (on) this.show(text);
    else if (this.text === text) this.show('');
  }
}
