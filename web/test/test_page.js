// The test module in a page of its own: the library's inflating and decoding
// called directly by the browser player's tests and figures (tests/web,
// bench/web_figures.mjs). The page the player ships never loads it.
import createRecplayTestCore from 'recplay-core-test';
import { nativeHooks } from '../src/native.js';

const hooks = {};
const module = await createRecplayTestCore({
  recplayNative: hooks,
  recplaySound: null,
  recplayView: {},
  printErr: () => {},
});
Object.assign(hooks, nativeHooks(module));
window.recplayTest = { module };
