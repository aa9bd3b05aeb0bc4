// recplay-player: self-playing screen recordings (.exe player files) played
// in the page by <recplay-player>.

/** A section of the recording: its caption, where it starts and how long it lasts (seconds). */
export interface RecPlaySection {
  caption: string;
  start: number;
  duration: number;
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
