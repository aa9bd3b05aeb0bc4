// The playback core's WebAssembly module: its bytes travel inside the script
// (gzip-compressed), are compiled once, and every player on the page gets an
// instance of its own (its own memory, clock and sound).
import createRecplayCore from 'recplay-core';
import { wasmGzipBase64 } from 'recplay-wasm';

let compiled = null;

async function wasmBytes() {
  const packed = Uint8Array.from(atob(wasmGzipBase64), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Starts compiling now (while, say, a file is chosen); resolves to the module.
export function compileCore() {
  if (!compiled) compiled = wasmBytes().then((bytes) => WebAssembly.compile(bytes));
  return compiled;
}

// A new instance of the core, with `options` as its Module's (its view,
// sound and native hooks).
export async function instantiateCore(options) {
  const module = await compileCore();
  return createRecplayCore({
    ...options,
    // The bytes are at hand: the module is never looked for beside the script.
    locateFile: (name) => name,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
  });
}
