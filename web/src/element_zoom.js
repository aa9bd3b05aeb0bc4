// The picture looked at closer: the canvas scaled by a transform inside its
// stage, which clips it, so that the controls and the page keep their size.
// What is kept is the zoom and the point of the picture (as fractions of it)
// at the stage's centre, so a resize or a new fit keeps what was looked at.
export const MOST = 8; // times the fitted picture

export class Zoom {
  constructor(canvas, stage) {
    this.canvas = canvas;
    this.stage = stage;
    this.reset();
  }

  get zoomed() {
    return this.scale > 1;
  }

  reset() {
    this.scale = 1;
    this.cx = 0.5;
    this.cy = 0.5;
    this.apply();
  }

  // The zoom at `scale`, the picture's point at (x, y) of the stage staying there.
  zoomAt(x, y, scale) {
    const z = Math.min(Math.max(scale, 1), MOST);
    if (z <= 1) {
      this.reset();
      return;
    }
    const { offsetWidth: w, offsetHeight: h } = this.canvas;
    if (!(w > 0 && h > 0)) return;
    const [left, top] = this.corner();
    const u = (x - left) / (this.scale * w),
      v = (y - top) / (this.scale * h);
    this.scale = z;
    this.place(x - u * z * w, y - v * z * h);
  }

  // The picture moved by (dx, dy) pixels, within its bounds.
  panBy(dx, dy) {
    if (!this.zoomed) return;
    const [left, top] = this.corner();
    this.place(left + dx, top + dy);
  }

  // The same place in a stage or picture of another size.
  refit() {
    if (this.zoomed) this.place(...this.corner());
  }

  // ---- inside
  // Where the zoomed picture's top left corner is, in the stage.
  corner() {
    const { offsetWidth: w, offsetHeight: h } = this.canvas;
    const { clientWidth: sw, clientHeight: sh } = this.stage;
    return [sw / 2 - this.cx * this.scale * w, sh / 2 - this.cy * this.scale * h];
  }

  // The zoomed picture's corner at (left, top), kept over the whole stage
  // where it is larger than the stage, in its middle where it is not.
  place(left, top) {
    const { offsetWidth: w, offsetHeight: h } = this.canvas;
    const { clientWidth: sw, clientHeight: sh } = this.stage;
    if (!(w > 0 && h > 0)) return;
    const bound = (at, size, room) => (size <= room ? (room - size) / 2 : Math.min(0, Math.max(room - size, at)));
    const z = this.scale;
    this.cx = (sw / 2 - bound(left, z * w, sw)) / (z * w);
    this.cy = (sh / 2 - bound(top, z * h, sh)) / (z * h);
    this.apply();
  }

  // The transform, from the canvas's own place (laid out centred, unzoomed).
  apply() {
    const { canvas } = this;
    this.stage.classList.toggle('zoomed', this.zoomed);
    if (!this.zoomed) {
      canvas.style.transform = '';
      return;
    }
    const [left, top] = this.corner();
    canvas.style.transform = `translate(${left - canvas.offsetLeft}px, ${top - canvas.offsetTop}px) scale(${this.scale})`;
  }
}
