// The whole recording's timeline: its sections one after another, each its
// frames times its frame interval long, in the recording's own time (ms; the
// playback rate and the idle limit do not change it). A section may be played
// from a frame `first` on (a play range): its time then starts there.
export class Timeline {
  // `sections`: [{ frames, interval, caption, first }], `frames` counted from `first` (0 when absent).
  constructor(sections) {
    this.sections = sections.map((s) => ({ first: 0, ...s }));
    this.starts = [];
    let t = 0;
    for (const s of this.sections) {
      this.starts.push(t);
      t += s.frames * s.interval;
    }
    this.duration = t;
  }

  // When frame `frame` of section `section` starts.
  timeOf(section, frame) {
    const s = this.sections[section];
    if (!s) return 0;
    return this.starts[section] + Math.max(0, Math.min(frame - s.first, s.frames - 1)) * s.interval;
  }

  // The section and frame on screen at `ms`.
  at(ms) {
    let section = 0;
    while (section + 1 < this.sections.length && this.starts[section + 1] <= ms) ++section;
    const s = this.sections[section];
    if (!s) return { section: 0, frame: 0 };
    // (a frame's own start, turned into seconds and back, may land a hair before it)
    const frame = Math.floor((ms - this.starts[section]) / s.interval + 1e-6);
    return { section, frame: s.first + Math.max(0, Math.min(frame, s.frames - 1)) };
  }
}
