// The "waveaudio" device on Web Audio. Opening reads the track the core
// unpacked into the module's memory file system and decodes it in the
// background at the track's own rate (no resampling before playback); a play
// asked for meanwhile starts, once decoded, where the track would be by then.
// Faster or slower than recorded, the track plays through a media element,
// the browser's own playback that keeps the pitch (preservesPitch). A track
// the browser cannot decode plays silent, with a notice. Every player on a
// page has a device of its own on one shared AudioContext.

let sharedContext = null;
// The device whose player says that the browser holds the sound back: one on
// the page, the first that should sound (a muted one never says it).
let blockedSaidBy = null;

// Whether the browser holds the context's sound back for want of a gesture.
// A context Firefox lets play starts suspended too, and runs a moment later:
// it says which it is. Chromium's starts running when allowed.
function heldBack(context) {
  if (context.state !== 'suspended') return false;
  const policy = navigator.getAutoplayPolicy?.(context);
  return policy === undefined || policy === 'disallowed';
}

// The page's AudioContext. Held back for want of a gesture, the first
// gesture anywhere on the page lets it out.
function pageContext() {
  if (sharedContext) return sharedContext;
  const context = (sharedContext = new AudioContext());
  if (context.state === 'suspended') {
    const letOut = () => {
      if (context.state === 'suspended') context.resume().catch(() => {});
    };
    const done = () => {
      if (context.state !== 'running') return;
      for (const type of ['pointerdown', 'keydown']) document.removeEventListener(type, letOut, true);
      context.removeEventListener('statechange', done);
    };
    for (const type of ['pointerdown', 'keydown']) document.addEventListener(type, letOut, true);
    context.addEventListener('statechange', done);
  }
  return context;
}

// The sample rate and channels of a RIFF WAVE file, or null.
export function waveFormat(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag = (at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
  if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const size = v.getUint32(at + 4, true);
    if (tag(at) === 'fmt ' && size >= 16 && at + 24 <= bytes.length)
      return { channels: v.getUint16(at + 10, true), rate: v.getUint32(at + 12, true) };
    at += 8 + size + (size & 1);
  }
  return null;
}

export class WebAudioDevice {
  constructor(module, notice) {
    this.module = module;
    this.notice = notice; // (key, on) => the page shows a notice, or (on false) takes it down
    this.context = null;
    this.buffer = null; // the decoded track
    this.source = null;
    this.pending = null; // a play asked for before decoding ended
    this.playing = null; // where the track started playing, and when
    this.generation = 0;
    this.lastTrack = null; // the decoded track, for the page's tests
    this.bytes = null; // the track's file, for the media element
    this.media = null; // playing faster or slower
    this.mediaUrl = null;
    this.gain = null;
    this.muted = false;
  }

  // No sound at all, or sound again.
  setMuted(muted) {
    this.muted = muted;
    if (this.gain) this.gain.gain.value = muted ? 0 : 1;
    if (this.media) this.media.muted = muted;
    this.sayIfHeldBack();
  }

  // Says that the sound waits for a gesture, where this player should sound
  // and no other player on the page says it already.
  sayIfHeldBack() {
    if (this.muted || !this.context || blockedSaidBy || !heldBack(this.context)) return;
    blockedSaidBy = this;
    this.notice('soundBlocked', true);
  }

  output() {
    if (!this.gain) {
      const context = this.audioContext();
      this.gain = context.createGain();
      this.gain.gain.value = this.muted ? 0 : 1;
      this.gain.connect(context.destination);
    }
    return this.gain;
  }

  audioContext() {
    if (!this.context) {
      this.context = pageContext();
      // Without a gesture on the page yet, the browser holds the sound back;
      // once it lets it out, the track starts again where it should be by then.
      if (this.context.state === 'suspended') {
        const resumed = () => {
          if (this.context.state !== 'running') return;
          this.context.removeEventListener('statechange', resumed);
          if (blockedSaidBy === this) this.notice('soundBlocked', false);
          if (this.playing && !this.playing.tempo)
            this.start(this.playing.fromMs + (performance.now() - this.playing.at));
        };
        this.context.addEventListener('statechange', resumed);
        this.sayIfHeldBack();
      }
    }
    return this.context;
  }

  // Resumes output suspended until the viewer's first gesture.
  resume() {
    if (this.context && this.context.state === 'suspended') this.context.resume().catch(() => {});
  }

  open(path) {
    this.close();
    const generation = ++this.generation;
    let bytes;
    try {
      bytes = this.module.FS.readFile(path);
    } catch {
      return 1;
    }
    this.bytes = bytes;
    // Starting Web Audio takes a while (hundreds of ms the first time): it
    // waits until the picture is on screen.
    setTimeout(() => {
      if (generation === this.generation) this.decode(bytes, generation);
    }, 0);
    return 0;
  }

  decode(bytes, generation) {
    const format = waveFormat(bytes);
    let decoder;
    try {
      decoder =
        format && format.rate >= 3000 && format.rate <= 768000 && format.channels >= 1 && format.channels <= 32
          ? new OfflineAudioContext(format.channels, 1, format.rate)
          : this.audioContext();
      this.audioContext();
    } catch {
      this.notice('soundUndecodable');
      return;
    }
    decoder.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)).then(
      (buffer) => {
        if (generation !== this.generation) return;
        this.buffer = buffer;
        this.lastTrack = buffer;
        if (this.pending) {
          const { fromMs, at } = this.pending;
          this.pending = null;
          this.start(fromMs + (performance.now() - at));
        }
      },
      () => {
        if (generation === this.generation) this.notice('soundUndecodable');
      },
    );
  }

  play(fromMs, tempo = 1) {
    this.stop();
    if (tempo !== 1) {
      this.playMedia(fromMs, tempo);
      return;
    }
    if (this.buffer) this.start(fromMs);
    else this.pending = { fromMs, at: performance.now() };
  }

  // The track from `fromMs` at `tempo`, its pitch kept by the browser.
  playMedia(fromMs, tempo) {
    if (!this.bytes) return;
    if (!this.media) {
      this.mediaUrl = URL.createObjectURL(new Blob([this.bytes], { type: 'audio/wav' }));
      this.media = new Audio(this.mediaUrl);
      this.media.preload = 'auto';
      this.media.onerror = () => this.notice('soundUndecodable');
    }
    const media = this.media;
    media.muted = this.muted;
    media.preservesPitch = true;
    media.playbackRate = tempo;
    media.currentTime = fromMs / 1000;
    const started = { fromMs, at: performance.now(), tempo };
    this.playing = started;
    media.play().then(
      () => {
        // Started later than asked (the seek, the output): once, put it where it
        // should be by now.
        if (this.playing !== started) return;
        const due = started.fromMs + (performance.now() - started.at) * tempo;
        if (Math.abs(media.currentTime * 1000 - due) > 30) media.currentTime = due / 1000;
      },
      () => {},
    );
  }

  start(fromMs) {
    this.stopSource();
    this.playing = { fromMs, at: performance.now() };
    const offset = fromMs / 1000;
    if (!this.buffer || offset >= this.buffer.duration) return;
    const context = this.audioContext();
    const source = context.createBufferSource();
    source.buffer = this.buffer;
    source.connect(this.output());
    source.start(0, offset);
    this.source = source;
  }

  stop() {
    this.pending = null;
    this.playing = null;
    this.stopSource();
    this.media?.pause();
  }

  stopSource() {
    if (this.source) {
      try {
        this.source.stop();
      } catch {
        /* already ended */
      }
      this.source.disconnect();
      this.source = null;
    }
  }

  close() {
    this.stop();
    this.buffer = null;
    this.bytes = null;
    if (this.media) {
      this.media.removeAttribute('src');
      this.media.load();
      URL.revokeObjectURL(this.mediaUrl);
      this.media = null;
    }
    ++this.generation;
  }
}
