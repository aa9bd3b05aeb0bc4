// One player: an instance of the playback core in WebAssembly, driven by the
// page's clock. Its ticks come from requestAnimationFrame (a timer while the
// tab is hidden), its commands from the controls, and what the core reports
// goes to `view`.
import { instantiateCore } from './core_module.js';
import { nativeHooks } from './native.js';
import { WebAudioDevice } from './sound.js';

export class Player {
  // `view` receives: picture(x, y, w, h), layout(w, h), message(text), closed(),
  // position(frame, readout), transport(), counter(current, count),
  // progress(state, value, section), window(title, colour), notice(key, on).
  static async create(view) {
    const player = new Player(view);
    const hooks = {};
    const module = await instantiateCore({
      recplayNative: hooks,
      recplaySound: null,
      recplayView: player.coreView(),
      printErr: () => {},
    });
    Object.assign(hooks, nativeHooks(module));
    module.recplaySound = player.sound = new WebAudioDevice(module, (key, on) => view.notice(key, on));
    player.module = module;
    // The rates the speed control and the keys step through: the core's own.
    player.rateSteps = Array.from({ length: module._rp_rate_step_count() }, (_, i) => module._rp_rate_step(i));
    return player;
  }

  constructor(view) {
    this.view = view;
    this.module = null;
    this.sound = null;
    this.rateSteps = [];
    this.open_ = false;
    this.frame = null;
    this.hiddenTimer = null;
  }

  coreView() {
    const view = this.view;
    return {
      picture: (x, y, w, h) => view.picture(x, y, w, h),
      message: (text) => view.message(text),
      close: () => {
        // The end of a recording that does not loop, or a fault: the core is
        // closed (timers, sound) once its call has returned, as the window closes.
        this.open_ = false;
        this.stopTicks();
        setTimeout(() => {
          if (!this.open_) this.module._rp_close();
        }, 0);
        view.closed();
      },
      window: (title, colour) => view.window(title, colour),
      layout: (w, h) => view.layout(w, h),
      transport: () => view.transport(),
      position: (k, readout) => view.position(k, readout),
      section: () => view.transport(),
      seekProgress: () => {},
      counter: (current, count) => view.counter(current, count),
      progress: (state, value, section) => view.progress(state, value, section),
    };
  }

  // Opens a player file's bytes and plays it at once, at `rate`, with the
  // idle limit (ms, 0: none), pausing at click marks, and only frames
  // range[0]..range[1] when given; false after the view heard the message.
  // The bytes are written once into the module's memory, where the recording
  // reads them.
  open(bytes, { rate = 1, idleLimitMs = 0, pauseAtMarks = false, range = null, name = '' } = {}) {
    this.stopTicks();
    const m = this.module;
    m._rp_close();
    const at = m._rp_file(bytes.length);
    m.HEAPU8.set(bytes, at);
    const [first, last] = range || [-1, -1];
    // The file's name stands for it in the library's messages.
    const nameSize = m.lengthBytesUTF8(name) + 1;
    const nameAt = m._malloc(nameSize);
    m.stringToUTF8(name, nameAt, nameSize);
    const opened = m._rp_open(performance.now(), rate, idleLimitMs, pauseAtMarks ? 1 : 0, first, last + 1, nameAt);
    m._free(nameAt);
    const ok = opened === 1;
    this.open_ = ok;
    if (ok) this.startTicks();
    return ok;
  }

  get isOpen() {
    return this.open_;
  }

  // The screen as RGBA bytes over the module's memory (valid until the next call).
  screen() {
    const m = this.module,
      w = m._rp_width(),
      h = m._rp_height(),
      at = m._rp_rgba();
    if (!at || !w || !h) return null;
    return new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, at, w * h * 4), w, h);
  }

  startTicks() {
    const step = () => {
      if (!this.open_) return;
      try {
        this.module._rp_tick(performance.now());
      } catch (e) {
        // A fault the library could not turn into its message: say so and stop.
        this.open_ = false;
        this.stopTicks();
        this.view.message(String(e && e.message ? e.message : e));
        this.view.closed();
        return;
      }
      this.frame = requestAnimationFrame(step);
    };
    this.frame = requestAnimationFrame(step);
    // requestAnimationFrame sleeps in a hidden tab: a timer keeps the clock going.
    this.hiddenTimer = setInterval(() => {
      if (this.open_ && document.hidden) this.module._rp_tick(performance.now());
    }, 250);
  }

  stopTicks() {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    if (this.hiddenTimer !== null) clearInterval(this.hiddenTimer);
    this.frame = this.hiddenTimer = null;
  }

  close() {
    this.stopTicks();
    this.open_ = false;
    this.module._rp_close();
    this.sound?.close();
  }

  // ---- what the controls call
  now() {
    return performance.now();
  }
  // Paused (true) or playing (false): nothing when it already is so, or in fast play.
  setPaused(paused) {
    this.module._rp_set_paused(paused ? 1 : 0, this.now());
  }
  toggleFast() {
    this.module._rp_toggle_fast(this.now());
  }
  restart() {
    this.module._rp_restart(this.now());
  }
  // Frame `frame` of section `section`, playing or paused as it was.
  seek(section, frame) {
    this.module._rp_seek(section, frame, this.now());
  }
  step(direction) {
    this.module._rp_step(direction, this.now());
  }
  playSection(index) {
    this.module._rp_play_section(index, this.now());
  }
  setRate(rate) {
    this.module._rp_set_rate(rate, this.now());
  }
  // One step slower (-1) or faster (1), as the core steps.
  stepRate(direction) {
    this.module._rp_step_rate(direction, this.now());
  }
  setIdleLimit(ms) {
    this.module._rp_set_idle_limit(ms, this.now());
  }
  setPauseAtMarks(on) {
    this.module._rp_set_pause_at_marks(on ? 1 : 0, this.now());
  }
  mark(direction) {
    this.module._rp_mark(direction, this.now());
  }
  // The next (1) or previous (-1) section.
  stepSection(direction) {
    this.module._rp_step_section(direction, this.now());
  }
  pauseAt(frame) {
    this.module._rp_pause_at(frame);
  }

  // ---- what the view reads
  get frameShown() {
    return this.module._rp_frame();
  }
  get frames() {
    return this.module._rp_frames();
  }
  get sectionCount() {
    return this.module._rp_sections();
  }
  get section() {
    return this.module._rp_section();
  }
  get rate() {
    return this.module._rp_rate();
  }
  get idleLimitMs() {
    return this.module._rp_idle_limit();
  }
  caption(index) {
    return this.module.UTF8ToString(this.module._rp_caption(index));
  }
  // The whole recording's time as the core's timeline counts it (the
  // recording's own time, in ms: the rate and the idle limit do not change
  // it; a range starts it at its first frame), for the file opened last,
  // after its end too: each section's caption, start and length, the whole
  // length, and the timeline's answers.
  timeline() {
    const m = this.module;
    return {
      sections: Array.from({ length: this.sectionCount }, (_, i) => ({
        caption: this.caption(i),
        start: m._rp_section_start(i),
        length: m._rp_section_length(i),
      })),
      duration: m._rp_duration(),
      // When frame `frame` of section `section` starts.
      timeOf: (section, frame) => m._rp_time_of(section, frame),
      // The section and frame on screen at `ms`.
      at: (ms) => ({ section: m._rp_position_at(ms), frame: m._rp_position_frame() }),
      // When a text on screen from `fromMs` to `toMs` of its section (the
      // text index's times) comes into what is played; null when it never does.
      momentOf: (section, fromMs, toMs) => {
        const ms = m._rp_moment_of(section, fromMs, toMs);
        return ms < 0 ? null : ms;
      },
    };
  }
  // The open section's click marks, by frame.
  marks() {
    const m = this.module;
    return Array.from({ length: m._rp_mark_count() }, (_, i) => m._rp_mark_frame(i));
  }
  get state() {
    const s = this.module._rp_state();
    return {
      paused: !!(s & 1),
      fast: !!(s & 2),
      canPause: !!(s & 4),
      canFast: !!(s & 8),
      pauseAtMarks: !!(s & 16),
    };
  }
}
