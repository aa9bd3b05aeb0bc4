// recplay-player: self-playing screen recordings (.exe player files) played
// in the page by <recplay-player>.

/** A section of the recording: its caption, where it starts and how long it lasts (seconds). */
export interface RecPlaySection {
  caption: string;
  start: number;
  duration: number;
}

/** A moment some text is on screen: as findText() finds it. */
export interface RecPlayMoment {
  /** The section, from 0. */
  section: number;
  /** When it shows, in seconds of the whole recording (as seek() takes it). */
  time: number;
  /** The line as it was read off the screen (plain text, never markup). */
  text: string;
}

/** What create() sets on the player; each is also an attribute of the element. */
export interface RecPlayOptions {
  autoplay?: boolean;
  loop?: boolean;
  muted?: boolean;
  /** Where playing starts, in seconds of the whole recording. */
  start?: number;
  /** The picture shown before playing: a time in seconds, or an image's URL. */
  poster?: number | string;
  /** "none" hides the controls. */
  controls?: string;
  /** The playback rate, 0.25 to 4 (the sound keeps its pitch). */
  speed?: number;
  /** Still and silent stretches longer than this many seconds are shortened to it. */
  idleLimit?: number;
  /** Pause at each click mark. */
  pauseAtMarks?: boolean;
  /**
   * The attribute text-index: the URL of the recording's text, as `rectool text --json` writes it
   * ({"texts": [{"section", "start", "end", "text", "box"}]}, seconds from each section's start). It gives
   * the player its find field. An index that fails to load or is not of that form is a warning on the
   * console, not an `error`: the find field is then not offered. Without the attribute, the index a page
   * carries (`rectool export -o LESSON.html`, in <script type="application/json" id="recplay-texts">) is used.
   */
  textIndex?: string;
}

/** A recording, or where to fetch it. */
export type RecPlaySource = string | URL | Blob | ArrayBuffer | ArrayBufferView;

export interface RecPlayEventMap extends HTMLElementEventMap {
  play: CustomEvent<undefined>;
  pause: CustomEvent<undefined>;
  ended: CustomEvent<undefined>;
  timeupdate: CustomEvent<undefined>;
  /** detail.section: the section now playing, from 0. */
  sectionchange: CustomEvent<{ section: number }>;
  /** detail: the one-line message the player shows. */
  error: CustomEvent<string>;
}

/** The <recplay-player> element. */
export declare class RecPlayPlayer extends HTMLElement {
  play(): Promise<void>;
  pause(): void;
  /** Shows the picture at `seconds` of the whole recording, playing or paused as it was. */
  seek(seconds: number): void;
  /** Plays another recording; true once it opened. */
  load(source: RecPlaySource): Promise<boolean>;
  /**
   * The moments the text index has `query` on screen, in the recording's order (once the recording opened).
   * Case, spaces, full-width forms and the letters reading confuses (l I i 1 |, O 0) do not matter, and any
   * part of a line matches. Empty for no match, or without a text index.
   */
  findText(query: string): Promise<RecPlayMoment[]>;
  /**
   * Opens the find field, with `query` typed in when given (also Ctrl+F or / while the player has the focus;
   * Up and Down choose a moment, Enter or a click goes to it, Escape closes the field). Nothing without a
   * text index.
   */
  openFind(query?: string): void;
  currentTime: number;
  readonly duration: number;
  readonly paused: boolean;
  muted: boolean;
  loop: boolean;
  readonly sections: RecPlaySection[];
  addEventListener<K extends keyof RecPlayEventMap>(
    type: K, listener: (this: RecPlayPlayer, ev: RecPlayEventMap[K]) => unknown,
    options?: boolean | AddEventListenerOptions): void;
  addEventListener(
    type: string, listener: EventListenerOrEventListenerObject, options?: boolean | AddEventListenerOptions): void;
}

/**
 * Plays `src` in `element`: a <recplay-player> itself, or a container that
 * gets one. Resolves to the player once the recording opened (or failed:
 * the player then shows the message and has fired `error`).
 */
export declare function create(src: RecPlaySource, element: Element, options?: RecPlayOptions): Promise<RecPlayPlayer>;

declare global {
  interface HTMLElementTagNameMap {
    'recplay-player': RecPlayPlayer;
  }
}
