// What a <recplay-player> holds inside: the picture with its poster,
// notices and find field, and the controls. Styles are its own (nothing is loaded from
// elsewhere); the controls' pictures are drawn paths, not a font. The speed
// control's steps are the core's, filled in once it is ready (element_controls.js).

const ICONS = {
  play: 'M8 5v14l11-7z',
  pause: 'M6 5h4v14H6zM14 5h4v14h-4z',
  restart: 'M5 5h2v14H5zM8.5 12l9.5 7V5z',
  back: 'M6 5h2v14H6zM19 5v14l-9.5-7z',
  forward: 'M16 5h2v14h-2zM5 5v14l9.5-7z',
  fast: 'M3 5v14l9-7zM12 5v14l9-7z',
  marks: 'M12 3a9 9 0 100 18 9 9 0 000-18zm0 4a5 5 0 110 10 5 5 0 010-10z',
  fullScreen: 'M4 4h6v2H6v4H4zM14 4h6v6h-2V6h-4zM4 14h2v4h4v2H4zM18 14h2v6h-6v-2h4z',
  find: 'M10 3a7 7 0 015.6 11.2l5.1 5.1-1.4 1.4-5.1-5.1A7 7 0 1110 3zm0 2a5 5 0 100 10 5 5 0 000-10z',
  fit: 'M4 4h6v2H7.4l3.3 3.3-1.4 1.4L6 7.4V10H4zM14 4h6v6h-2V7.4l-3.3 3.3-1.4-1.4L16.6 6H14zM4 14h2v2.6l3.3-3.3 1.4 1.4L7.4 18H10v2H4zM13.3 14.7l1.4-1.4 3.3 3.3V14h2v6h-6v-2h2.6z',
};

export function icon(name) {
  return `<svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true"><path fill="currentColor" d="${ICONS[name]}"/></svg>`;
}

const STYLE = `
:host { display: inline-flex; flex-direction: column; position: relative; max-width: 100%; max-height: 100%;
  color: #e8e8e8; background: #1e1f22; font: 13px system-ui, sans-serif; outline: none; vertical-align: top;
  min-width: min(100%, 240px); }
:host([hidden]) { display: none; }
[hidden] { display: none !important; }
:host([fill]), :host(:fullscreen) { display: flex; width: 100%; height: 100%; }
.stage { position: relative; display: flex; align-items: center; justify-content: center; overflow: hidden;
  flex: 1 1 auto; min-height: 0; width: var(--picture-width, 100%); max-width: 100%;
  aspect-ratio: var(--picture-ratio, auto); margin: 0 auto; }
:host([fill]) .stage, :host(:fullscreen) .stage { flex: 1 1 0; width: 100%; aspect-ratio: auto; }
/* Fingers on the picture are its own (element_gestures.js), but for a page
   scrolled past a player that lies in it. */
.stage { touch-action: pan-y; }
:host([fill]) .stage, :host(:fullscreen) .stage, .stage.zoomed { touch-action: none; }
/* (zoomed by a transform from its top left corner, element_zoom.js) */
canvas { position: absolute; inset: 0; margin: auto; display: block; transform-origin: 0 0; }
.poster { display: block; max-width: 100%; height: auto; }
canvas:not([hidden]) + .poster { position: absolute; inset: 0; width: 100%; height: 100%; object-fit: contain; }
:host(.actual) canvas { position: static; margin: 0; image-rendering: pixelated; }
:host(.actual) .stage { overflow: auto; touch-action: pan-x pan-y; }
.notice { position: absolute; left: 0; right: 0; bottom: 0; margin: 0; padding: 6px 10px; background: #5a3d1ee6;
  overflow-wrap: anywhere; }
.notice.error { position: static; flex: none; background: #7a2430; }
canvas[hidden] ~ .notice { position: static; flex: 1 1 auto; }
.controls { container-type: inline-size; display: flex; flex-wrap: wrap; align-items: center; gap: 6px; padding: 5px 8px;
  background: #2b2d31; touch-action: manipulation; }
:host([controls="none"]) .controls { display: none; }
button, select { background: #3a3d43; color: inherit; border: 1px solid #55585f; border-radius: 4px;
  padding: 3px 8px; font: inherit; cursor: pointer; min-width: max(2.2em, 24px); min-height: 24px; }
button:disabled, select:disabled { opacity: .4; cursor: default; }
button svg { display: block; }
button[aria-pressed="true"] { background: #4d6fa8; border-color: #6c8fd0; }
:focus-visible { outline: 2px solid #8fb0ff; outline-offset: 1px; }
/* The player's own focus ring, drawn inside it: a page that clips it (a box
   that the player fills) would hide a ring outside. */
.ring { position: absolute; inset: 0; pointer-events: none; z-index: 1; }
:host(:focus-visible) .ring { box-shadow: inset 0 0 0 2px #8fb0ff; }
.bar { position: relative; flex: 1 1 160px; min-width: 100px; height: 24px; }
.bar input { position: absolute; inset: 0; width: 100%; margin: 0; }
.ticks { position: absolute; left: 8px; right: 8px; bottom: calc(50% - 12px); height: 6px; pointer-events: none; }
.ticks span { position: absolute; bottom: 0; width: 2px; height: 6px; margin-left: -1px; }
.ticks .start { background: #d8d8d8; height: 8px; }
.ticks .mark { background: #e04848; }
.readout { font-variant-numeric: tabular-nums; white-space: nowrap; }
.time { font-variant-numeric: tabular-nums; white-space: nowrap; opacity: .8; }
label.idle { display: inline-flex; align-items: center; gap: 3px; white-space: nowrap; min-height: 24px; cursor: pointer; }
.idle input { width: 24px; height: 24px; margin: 0; }
/* In a narrow player the control window's readout gives way: the time says where it is. */
@container (max-width: 420px) { .readout { display: none; } }
/* The find field lies over the picture's top, its list scrolling within the picture. */
.find { position: absolute; z-index: 2; top: 6px; right: 6px; width: min(28em, calc(100% - 12px));
  max-height: calc(100% - 12px); display: flex; flex-direction: column; gap: 4px; padding: 6px;
  background: #2b2d31; border: 1px solid #55585f; border-radius: 6px; box-shadow: 0 2px 10px #000a; }
.find input { font: inherit; color: inherit; background: #1e1f22; border: 1px solid #55585f; border-radius: 4px;
  padding: 4px 6px; min-width: 0; min-height: 24px; }
.found { list-style: none; margin: 0; padding: 0; overflow-y: auto; min-height: 0; }
.found li { display: flex; gap: 8px; align-items: baseline; padding: 3px 6px; border-radius: 4px; cursor: pointer;
  min-height: 24px; box-sizing: border-box; }
.found li:hover { background: #3a3d43; }
.found li[aria-selected="true"] { background: #36558a; }
.found .at { font-variant-numeric: tabular-nums; }
.found .where { font-style: italic; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; max-width: 12em; }
.found .line { overflow-wrap: anywhere; }
.found mark { background: #ffd54a; color: #000; border-radius: 2px; }
.find-status { margin: 0; padding: 0 2px; }
.find-status:empty { display: none; }
:host(:fullscreen) { background: #000; }
/* Every control at least 24 pixels a side, and a finger's 44 on a touch screen. */
@media (pointer: coarse) {
  button, select, .find input { min-width: 44px; min-height: 44px; }
  .bar, label.idle, .found li { min-height: 44px; }
  .bar { height: 44px; }
  .found li { align-items: center; }
}
/* A phone held sideways in full screen: the picture takes the whole screen,
   the controls lie over its foot while it stands and go while it plays. */
@media (pointer: coarse) and (orientation: landscape) {
  :host(:fullscreen) .controls { position: absolute; left: 0; right: 0; bottom: 0; z-index: 1; background: #2b2d31d9; }
  :host(:fullscreen) .controls.playing { display: none; }
}
`;

let sheet = null;

// One style sheet for every player on the page.
export function styleSheet() {
  if (!sheet) {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(STYLE);
  }
  return sheet;
}

export function template(T) {
  return `
<div class="stage" part="stage" id="stage" lang="${T.lang}">
  <canvas id="screen" hidden></canvas>
  <img class="poster" alt="" hidden>
  <p id="notice" class="notice" role="status" hidden></p>
  <div id="find" class="find" part="find" hidden>
    <input id="find-query" type="text" role="combobox" aria-label="${T.find}" placeholder="${T.find}" aria-controls="find-list" aria-expanded="false" aria-autocomplete="list" autocomplete="off" spellcheck="false">
    <ul id="find-list" class="found" role="listbox" aria-label="${T.find}" hidden></ul>
    <p id="find-status" class="find-status" role="status"></p>
  </div>
</div>
<div class="controls" part="controls" id="controls" lang="${T.lang}">
  <button id="pause" type="button" title="${T.play}" aria-label="${T.play}">${icon('play')}</button>
  <button id="restart" type="button" title="${T.restart}" aria-label="${T.restart}">${icon('restart')}</button>
  <button id="back" type="button" title="${T.back}" aria-label="${T.back}">${icon('back')}</button>
  <button id="forward" type="button" title="${T.forward}" aria-label="${T.forward}">${icon('forward')}</button>
  <button id="fast" type="button" title="${T.fast}" aria-label="${T.fast}" aria-pressed="false">${icon('fast')}</button>
  <div class="bar"><input id="seek" type="range" min="0" max="0" value="0" step="1" aria-label="${T.seek}"><div class="ticks" id="ticks"></div></div>
  <span id="time" class="time"></span>
  <span id="readout" class="readout"></span>
  <select id="speed" title="${T.speed}" aria-label="${T.speed}"></select>
  <label class="idle" title="${T.idleHint}"><input id="idle" type="checkbox">${T.idle}</label>
  <button id="marks" type="button" title="${T.pauseAtMarks}" aria-label="${T.pauseAtMarks}" aria-pressed="false">${icon('marks')}</button>
  <select id="sections" title="${T.section}" aria-label="${T.section}" hidden></select>
  <button id="find-open" type="button" title="${T.find}" aria-label="${T.find}" hidden>${icon('find')}</button>
  <button id="scale" type="button" title="${T.actual}" aria-label="${T.actual}">1:1</button>
  <button id="fullscreen" type="button" title="${T.fullScreen}" aria-label="${T.fullScreen}">${icon('fullScreen')}</button>
</div>
<div class="ring"></div>`;
}
