// The embeddable player: <recplay-player> defined on loading, and create().
// Built twice: a classic script that sets window.RecPlay (recplay-player.js),
// and the npm package's module.
import { create, define, RecPlayPlayer } from './element.js';

define();

export { create, RecPlayPlayer };
