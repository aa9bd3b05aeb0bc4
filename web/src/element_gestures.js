// What fingers, a pen and the mouse do on the picture of a <recplay-player>:
// a tap or a click plays and pauses (as a click on recplay's window does); a
// double tap zooms in twice at that point, or back out; two fingers pinch the
// zoom; one finger or the mouse drags the zoomed picture about; Ctrl and the
// wheel (a touchpad's pinch) zoom too. A drag of the whole picture does
// nothing. A tap waits to know that it is no double tap's first; the taps of
// a double tap, and the end of a pinch or a drag, play and pause nothing.
import { Zoom } from './element_zoom.js';

const SLOP = 10; // pixels a finger may wander in a tap
const DOUBLE_TAP_MS = 300; // the second tap of a double tap comes within this
const DOUBLE_TAP_REACH = 40; // ... and this many pixels of the first
const DOUBLE_TAP_ZOOM = 2;

export class Gestures {
  constructor(element) {
    this.element = element;
    this.stage = element.$('stage');
    this.zoom = new Zoom(element.canvas, this.stage);
    this.pointers = new Map(); // the pointers down: id -> their last place in the stage
    this.tap = null; // the gesture is a tap while this holds where it began
    this.soundHeld = false; // the gesture lets the sound out, and does only that
    this.pendingTap = null; // a tap waiting for a second: { x, y, timer, run }
    const stage = this.stage;
    stage.addEventListener('pointerdown', (e) => this.down(e));
    stage.addEventListener('pointermove', (e) => this.move(e));
    stage.addEventListener('pointerup', (e) => this.up(e, true));
    stage.addEventListener('pointercancel', (e) => this.up(e, false));
    stage.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
  }

  // ---- inside
  // Where an event is, in the stage's pixels.
  at(e) {
    const r = this.stage.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  }

  // The picture's own gestures: not on the find field or a notice over it.
  onPicture(e) {
    return !this.element.canvas.hidden && !e.composedPath()[0].closest?.('.find, .notice');
  }

  // In 1:1 the stage scrolls as any box does, and taps are all the picture takes.
  get zoomable() {
    return !this.element.classList.contains('actual');
  }

  down(e) {
    if (!this.onPicture(e) || (e.pointerType === 'mouse' && e.button !== 0)) return;
    try {
      this.stage.setPointerCapture(e.pointerId); // a drag goes on beyond the stage
    } catch {
      // (a pointer that is no longer down)
    }
    this.pointers.set(e.pointerId, this.at(e));
    if (this.pointers.size === 1) {
      this.tap = this.at(e);
      // The page's prompt asks for a gesture to let the sound out: this one does that alone.
      this.soundHeld = this.element.notice === this.element.T.soundBlocked;
    } else {
      this.tap = null;
    }
  }

  move(e) {
    const last = this.pointers.get(e.pointerId);
    if (!last) return;
    const now = this.at(e);
    if (this.pointers.size >= 2) {
      if (!this.zoomable) return;
      const [a, b] = [...this.pointers.values()];
      const before = { mid: middle(a, b), span: distance(a, b) };
      this.pointers.set(e.pointerId, now);
      const [c, d] = [...this.pointers.values()];
      const after = { mid: middle(c, d), span: distance(c, d) };
      this.zoom.panBy(after.mid.x - before.mid.x, after.mid.y - before.mid.y);
      if (before.span > 0) this.zoom.zoomAt(after.mid.x, after.mid.y, (this.zoom.scale * after.span) / before.span);
      return;
    }
    this.pointers.set(e.pointerId, now);
    if (this.tap && distance(this.tap, now) > SLOP) this.tap = null;
    if (!this.tap && this.zoomable) this.zoom.panBy(now.x - last.x, now.y - last.y);
  }

  up(e, ended) {
    if (!this.pointers.delete(e.pointerId)) return;
    if (!ended) this.tap = null;
    if (this.pointers.size > 0 || !this.tap) return;
    const where = this.tap;
    this.tap = null;
    if (e.pointerType === 'mouse') this.tapped();
    else this.touched(where);
  }

  // A tap of a finger or a pen: the second of a double tap zooms, a single
  // one plays or pauses once no second came.
  touched(where) {
    const first = this.pendingTap;
    if (first && distance(first, where) <= DOUBLE_TAP_REACH) {
      clearTimeout(first.timer);
      this.pendingTap = null;
      if (!this.zoomable) return;
      if (this.zoom.zoomed) this.zoom.reset();
      else this.zoom.zoomAt(where.x, where.y, DOUBLE_TAP_ZOOM);
      return;
    }
    if (first) {
      // (a tap elsewhere: the first was a tap of its own)
      clearTimeout(first.timer);
      first.run();
    }
    const held = this.soundHeld;
    const pending = {
      ...where,
      run: () => {
        if (this.pendingTap === pending) this.pendingTap = null;
        if (!held) this.element.togglePlay();
      },
    };
    pending.timer = setTimeout(pending.run, DOUBLE_TAP_MS);
    this.pendingTap = pending;
  }

  tapped() {
    if (!this.soundHeld) this.element.togglePlay();
  }

  wheel(e) {
    if (!e.ctrlKey || !this.onPicture(e) || !this.zoomable) return;
    e.preventDefault();
    const { x, y } = this.at(e);
    this.zoom.zoomAt(x, y, this.zoom.scale * Math.exp(-e.deltaY / 200));
  }
}

const middle = (a, b) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
