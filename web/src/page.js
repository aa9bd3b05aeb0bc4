// The page: opening a player file (picker, drop, ?src= on this origin), the
// canvas, the controls and the desktop player's keys.
import { Player } from './player.js';
import { texts } from './texts.js';

const T = texts();
const $ = (id) => document.getElementById(id);
const stage = $('stage'), canvas = $('screen'), g = canvas.getContext('2d');
const controls = $('controls'), seek = $('seek'), readout = $('readout'), sections = $('sections');
const notice = $('notice');

document.documentElement.lang = T === texts('zh') ? 'zh-CN' : 'en';
document.title = T.title;
for (const e of document.querySelectorAll('[data-text]')) e.textContent = T[e.dataset.text];
for (const e of document.querySelectorAll('[data-title]')) e.title = e.ariaLabel = T[e.dataset.title];

// The controls' pictures (the page loads no font of its own for them).
const ICONS = {
  play: 'M8 5v14l11-7z',
  pause: 'M6 5h4v14H6zM14 5h4v14h-4z',
  restart: 'M5 5h2v14H5zM8.5 12l9.5 7V5z',
  back: 'M6 5h2v14H6zM19 5v14l-9.5-7z',
  forward: 'M16 5h2v14h-2zM5 5v14l9.5-7z',
  fast: 'M3 5v14l9-7zM12 5v14l9-7z',
  fullScreen: 'M4 4h6v2H6v4H4zM14 4h6v6h-2V6h-4zM4 14h2v4h4v2H4zM18 14h2v6h-6v-2h4z',
};
function setIcon(button, name) {
  button.innerHTML = `<svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true"><path fill="currentColor" d="${ICONS[name]}"/></svg>`;
}
for (const e of document.querySelectorAll('[data-icon]')) setIcon(e, e.dataset.icon);

let player = null;
let fileBytes = null;   // the open file, for playing it again after its end
let seeking = false;    // the seek bar is held
let lastPosition = { frame: -1, readout: '' };

function showNotice(text, error = false) {
  notice.textContent = text;
  notice.classList.toggle('error', error);
  notice.hidden = !text;
}

const view = {
  picture(x, y, w, h) {
    const image = player.screen();
    if (image) g.putImageData(image, 0, 0, x, y, w, h);
    if (window.recplayPage.pictures++ === 0) window.recplayPage.firstPicture = performance.now();
  },
  layout(w, h) {
    canvas.width = w;
    canvas.height = h;
    canvas.hidden = false;
    $('hint').hidden = true;
    fit();
  },
  // The system's own messages, as the desktop player's message boxes show them.
  message(text) { showNotice(text, true); },
  closed() {
    // The end of a recording that does not loop, or a fault: the picture stays.
    if (notice.hidden) showNotice(T.ended);
    updateControls();
  },
  position(frame, text) {
    lastPosition = { frame, readout: text };
    if (!seeking) seek.value = frame;
    readout.textContent = text;  // the control window's readout, as the system writes it
    window.recplayPage.frame = frame;
  },
  transport() { updateControls(); },
  counter(current, count) { sections.value = String(current - 1); },
  progress(state, value, section) {
    if (state === 0 && section >= 0) showNotice(`${T.opening} ${section + 1} ${T.section}…`);
    if (state === 2 && notice.textContent.startsWith(T.opening)) showNotice('');
  },
  // The recording's title, and its window colour (0xRRGGBB) around the picture.
  window(title, colour) {
    $('title').textContent = title;
    stage.style.background = `rgb(${(colour >> 16) & 255}, ${(colour >> 8) & 255}, ${colour & 255})`;
  },
  notice(key) { showNotice(T[key] || key); },
};

function updateControls() {
  if (!player) return;
  const open = player.isOpen, s = player.state;
  controls.hidden = false;
  const pause = $('pause');
  setIcon(pause, s.paused || !open ? 'play' : 'pause');
  pause.title = pause.ariaLabel = s.paused ? T.play : T.pause;
  pause.disabled = !open || !s.canPause;
  $('fast').disabled = !open || !s.canFast;
  $('fast').setAttribute('aria-pressed', String(s.fast));
  for (const id of ['back', 'forward', 'seek', 'sections']) $(id).disabled = !open;
  if (open) seek.max = Math.max(player.frames - 1, 0);
}

function fillSections() {
  sections.replaceChildren();
  const count = player.sectionCount;
  sections.hidden = count < 2;
  sections.title = T.section;
  for (let i = 0; i < count; ++i) {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = `${i + 1}. ${player.caption(i)}`;
    sections.append(option);
  }
}

// The module is fetched and compiled while the viewer chooses a file.
const ready = Player.create(view).then((p) => {
  player = p;
  window.recplayPage.ready = performance.now();
});

let request = 0;  // the latest file asked for: an older one still loading is dropped

async function openBytes(bytes) {
  await ready;
  showNotice('');
  fileBytes = bytes;
  window.recplayPage.pictures = 0;
  const ok = player.open(bytes);
  window.recplayPage.ok = ok;
  if (ok) fillSections();
  updateControls();
  return ok;
}

async function openFile(file) {
  window.recplayPage.chosen = performance.now();
  player?.sound?.resume();
  const mine = ++request;
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (mine === request) await openBytes(bytes);
  } catch (e) {
    showNotice(`${T.loadFailed}: ${e.message || e}`, true);
  }
}

// ?src= names a player file on this page's own origin only.
async function openFromQuery() {
  const src = new URLSearchParams(location.search).get('src');
  if (!src) return;
  const mine = ++request;
  try {
    const url = new URL(src, location.href);
    // A page opened from a file has no origin of its own ("null"): nothing is fetched.
    if (url.origin !== location.origin || location.origin === 'null')
      throw new Error(`${url.origin} is not this page's origin`);
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (mine === request) await openBytes(bytes);
  } catch (e) {
    showNotice(`${T.loadFailed}: ${e.message || e}`, true);
  }
}

// ---- controls
function command(run) {
  return () => {
    if (!player) return;
    player.sound?.resume();
    if (!player.isOpen && fileBytes) {  // after the end: play again
      openBytes(fileBytes);
      return;
    }
    run();
    updateControls();
  };
}
const pause = command(() => player.togglePause());
const restart = command(() => player.restart());
const back = command(() => player.step(-1));
const forward = command(() => player.step(1));
$('pause').onclick = pause;
$('restart').onclick = restart;
$('back').onclick = back;
$('forward').onclick = forward;
$('fast').onclick = command(() => player.toggleFast());
seek.oninput = () => { seeking = true; readout.textContent = `${T.frame} ${Number(seek.value) + 1} / ${player?.frames ?? 0}`; };
seek.onchange = command(() => { seeking = false; player.seek(Number(seek.value)); });
sections.onchange = command(() => player.playSection(Number(sections.value)));
// Fitted: the picture as large as the stage allows, its proportions kept.
// Actual size: one picture pixel to one screen pixel, sharp.
function fit() {
  if (!canvas.width) return;
  if (stage.classList.contains('actual')) {
    canvas.style.width = canvas.style.height = '';
    return;
  }
  const scale = Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height);
  canvas.style.width = `${Math.floor(canvas.width * scale)}px`;
  canvas.style.height = `${Math.floor(canvas.height * scale)}px`;
}
new ResizeObserver(fit).observe(stage);
$('scale').onclick = () => {
  const actual = stage.classList.toggle('actual');
  stage.classList.toggle('fit', !actual);
  fit();
  $('scale').textContent = actual ? '⤢' : '1:1';
  $('scale').title = $('scale').ariaLabel = actual ? T.fit : T.actual;
};
function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.body.requestFullscreen?.().catch(() => {});
}
$('fullscreen').onclick = toggleFullScreen;
$('file').onchange = () => { if ($('file').files[0]) openFile($('file').files[0]); };
canvas.ondblclick = pause;
// Any gesture lets the sound out where the browser held it back.
for (const type of ['pointerdown', 'keydown']) {
  document.addEventListener(type, () => {
    player?.sound?.resume();
    if (notice.textContent === T.soundBlocked) showNotice('');
  }, true);
}

// The desktop player's keys.
document.addEventListener('keydown', (e) => {
  if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement || e.ctrlKey || e.altKey || e.metaKey) return;
  const keys = { ' ': pause, f: toggleFullScreen, F: toggleFullScreen, F11: toggleFullScreen,
    Home: restart, ArrowLeft: back, ArrowRight: forward };
  if (e.key === 'Escape' && document.fullscreenElement) return;  // the browser leaves full screen
  const run = keys[e.key];
  if (!run) return;
  e.preventDefault();
  // A held key steps frame after frame; it does not toggle on and off.
  if (e.repeat && e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
  run();
});

// ---- dropping a file onto the page
for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (e) => { e.preventDefault(); stage.classList.add('dragging'); });
}
document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) stage.classList.remove('dragging'); });
document.addEventListener('drop', (e) => {
  e.preventDefault();
  stage.classList.remove('dragging');
  const file = e.dataTransfer?.files?.[0];
  if (file) openFile(file);
});

// What the tests and the figures read.
window.recplayPage = {
  pictures: 0, frame: -1, ok: null, chosen: 0, firstPicture: 0, ready: 0,
  openBytes,
  get player() { return player; },
  get position() { return lastPosition; },
  get notice() { return notice.hidden ? '' : notice.textContent; },
};

openFromQuery();
