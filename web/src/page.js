// The page: a <recplay-player> filling the window, and the ways to give it a
// player file (the picker, dropping it on the page, ?src= on this origin).
// ?speed=R, ?idle=S and ?t=SECONDS set the rate, the idle limit and where
// playing starts.
import { define } from './element.js';
import { texts } from './texts.js';

define();
const T = texts();
const $ = (id) => document.getElementById(id);
const stage = $('stage'),
  element = $('player');

document.documentElement.lang = T.lang;
document.title = T.title;
for (const e of document.querySelectorAll('[data-text]')) e.textContent = T[e.dataset.text];

const query = new URLSearchParams(location.search);
for (const [parameter, attribute] of [
  ['speed', 'speed'],
  ['idle', 'idle-limit'],
  ['t', 'start'],
]) {
  if (query.has(parameter)) element.setAttribute(attribute, query.get(parameter));
}

let ok = null; // whether the last file opened; null before any
let chosen = 0; // when the viewer chose it
let ready = 0; // when the module was ready

// The module is fetched and compiled while the viewer chooses a file.
const preparing = element.prepare().then(() => {
  ready = performance.now();
});

async function open(source) {
  $('hint').hidden = true;
  element.hidden = false;
  element.focus();
  await preparing;
  ok = await element.load(source);
  $('title').textContent = ok ? element.recordingTitle : '';
  return ok;
}

function openFile(file) {
  chosen = performance.now();
  element.wake();
  return open(file);
}

// ?src= names a player file on this page's own origin only.
function openFromQuery() {
  const src = query.get('src');
  if (!src) return;
  const url = new URL(src, location.href);
  // A page opened from a file has no origin of its own ("null"): nothing is fetched.
  if (url.origin !== location.origin || location.origin === 'null') {
    element.hidden = false;
    $('hint').hidden = true;
    element.showNotice(`${T.loadFailed}: ${url.origin} is not this page's origin`, true);
    return;
  }
  open(url.href);
}

$('file').onchange = () => {
  if ($('file').files[0]) openFile($('file').files[0]);
};

// The player's keys work wherever the focus is on the page, not only inside it.
document.addEventListener('keydown', (e) => {
  if (e.composedPath().includes(element) || e.target instanceof HTMLInputElement) return;
  element.handleKey(e);
});
// Any gesture lets the sound out where the browser held it back.
document.addEventListener('pointerdown', () => element.wake(), true);

// ---- dropping a file onto the page
for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (e) => {
    e.preventDefault();
    stage.classList.add('dragging');
  });
}
document.addEventListener('dragleave', (e) => {
  if (!e.relatedTarget) stage.classList.remove('dragging');
});
document.addEventListener('drop', (e) => {
  e.preventDefault();
  stage.classList.remove('dragging');
  const file = e.dataTransfer?.files?.[0];
  if (file) openFile(file);
});

// What the tests and the figures read.
window.recplayPage = {
  open,
  openBytes: (bytes) => open(bytes),
  element,
  get ok() {
    return ok;
  },
  get chosen() {
    return chosen;
  },
  get ready() {
    return ready;
  },
  get player() {
    return element.player;
  },
  get canvas() {
    return element.canvas;
  },
  get pictures() {
    return element.pictures;
  },
  get firstPicture() {
    return element.firstPicture;
  },
  get frame() {
    return element.frame;
  },
  get position() {
    return element.position;
  },
  get notice() {
    return element.notice;
  },
};

openFromQuery();
