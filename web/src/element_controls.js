// The controls of a <recplay-player>: what each does, and how they show the
// player's state (transport, position, rate, sections, click marks).
import { icon } from './element_template.js';

// `ms` as m:ss.
export const minutes = (ms) => {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
};

export class Controls {
  constructor(element) {
    this.element = element;
    this.seeking = false; // the position bar is being dragged: playing does not move it
    this.wire();
  }

  wire() {
    const element = this.element,
      $ = element.$;
    const on = (run) => () => element.command(run);
    $('pause').onclick = () => element.togglePlay();
    $('restart').onclick = on(() => element.player.restart());
    $('back').onclick = on(() => element.player.step(-1));
    $('forward').onclick = on(() => element.player.step(1));
    $('fast').onclick = on(() => element.player.toggleFast());
    $('seek').oninput = () => {
      this.seeking = true;
      $('time').textContent = `${minutes(Number($('seek').value))} / ${minutes(element.timeline?.duration ?? 0)}`;
    };
    $('seek').onchange = () => {
      this.seeking = false;
      element.seek(Number($('seek').value) / 1000);
    };
    $('sections').onchange = on(() => element.player.playSection(Number($('sections').value)));
    $('speed').onchange = on(() => element.player.setRate(Number($('speed').value)));
    $('idle').onchange = on(() => element.player.setIdleLimit($('idle').checked ? element.idleValue() : 0));
    $('marks').onclick = on(() => element.player.setPauseAtMarks(!element.player.state.pauseAtMarks));
    $('scale').onclick = () => {
      const actual = element.classList.toggle('actual');
      // Its name holds what it shows: "1:1" in "Actual size 1:1", or a picture only.
      if (actual) $('scale').innerHTML = icon('fit');
      else $('scale').textContent = '1:1';
      $('scale').title = $('scale').ariaLabel = actual ? element.T.fit : element.T.actual;
      element.fit();
    };
    $('fullscreen').onclick = () => element.toggleFullScreen();
  }

  // The speed control's steps: the rates the core steps through, 1 as "normal".
  fillRates(steps) {
    const T = this.element.T,
      select = this.element.$('speed');
    select.replaceChildren(
      ...steps.map((r) => {
        const option = document.createElement('option');
        option.value = String(r);
        option.textContent = r === 1 ? T.normalSpeed : `${r}×`;
        option.selected = r === 1;
        return option;
      }),
    );
  }

  // The sections' list and the position bar's length, for the recording opened.
  fillSections() {
    const { timeline, $ } = this.element;
    const select = $('sections');
    select.replaceChildren();
    select.hidden = timeline.sections.length < 2;
    timeline.sections.forEach((s, i) => {
      const option = document.createElement('option');
      option.value = String(i);
      option.textContent = `${i + 1}. ${s.caption}`;
      select.append(option);
    });
    $('seek').max = String(Math.max(timeline.duration - 1, 0));
    this.drawTicks();
  }

  // The section now playing (from 0).
  showSection(index) {
    this.element.$('sections').value = String(index);
    this.drawTicks();
  }

  // Where each section starts and where the open section's click marks are,
  // under the position bar.
  drawTicks() {
    const { timeline, $ } = this.element;
    const ticks = $('ticks');
    ticks.replaceChildren();
    if (!timeline || timeline.duration <= 0) return;
    const put = (ms, kind) => {
      const span = document.createElement('span');
      span.className = kind;
      span.style.left = `${(100 * ms) / timeline.duration}%`;
      ticks.append(span);
    };
    timeline.sections.forEach((s, i) => {
      if (i > 0) put(s.start, 'start');
    });
    const section = this.element.player?.section ?? 0;
    for (const frame of this.element.marks) put(timeline.timeOf(section, frame), 'mark');
  }

  showPosition() {
    const element = this.element,
      { timeline, $ } = element;
    if (!timeline) return;
    const ms = element.currentTime * 1000;
    if (!this.seeking) $('seek').value = String(Math.round(ms));
    $('readout').textContent = element.position.readout; // the control window's readout, as the system writes it
    $('time').textContent = `${minutes(ms)} / ${minutes(timeline.duration)}`;
  }

  update() {
    const { player: p, T, $ } = this.element;
    const open = !!p?.isOpen,
      s = open ? p.state : { paused: true };
    const pause = $('pause');
    pause.innerHTML = icon(s.paused || !open ? 'play' : 'pause');
    pause.title = pause.ariaLabel = s.paused || !open ? T.play : T.pause;
    pause.disabled = open && !s.canPause;
    $('controls').classList.toggle('playing', open && !s.paused); // (a phone's full screen hides them then)
    $('fast').disabled = !open || !s.canFast;
    $('fast').setAttribute('aria-pressed', String(!!s.fast));
    for (const id of ['back', 'forward', 'seek', 'sections', 'restart']) $(id).disabled = !open;
    if (open) {
      $('speed').value = String(p.rateSteps.includes(p.rate) ? p.rate : 1);
      $('idle').checked = p.idleLimitMs > 0;
      $('marks').setAttribute('aria-pressed', String(!!s.pauseAtMarks));
    }
  }
}
