// Runs the tool's own C++, compiled to WebAssembly, off the page's thread.
// A request is an argument vector and a standard input, and which part of
// how many of a step table's steps to write; the table comes back in blocks
// as the writer fills them, or as one file, with the steps done so far and
// any message, in the command line's words.
'use strict';

let lastprogress = 0;
let parts = null;  // a file's blobs, when the request is for a file
let filebytes = 0; // the bytes of those blobs
let id = 0;        // the request being run: every message carries it

// A block goes to the page, or for a file into a blob here, straight from
// the tool's memory, so that the page's thread stays free however fast the
// blocks come, and the table is held once, in the browser's blob store.
self.edoratiosblock = (pointer, size) => {
  if (parts) {
    parts.push(new Blob([HEAPU8.subarray(pointer, pointer + size)]));
    filebytes += size;
    return;
  }
  const block = HEAPU8.slice(pointer, pointer + size);
  self.postMessage({ kind: 'block', id, block }, [block.buffer]);
};

self.edoratiosprogress = (step) => {
  const now = performance.now();
  if (now - lastprogress < 50) return;
  lastprogress = now;
  self.postMessage({ kind: 'progress', id, step, bytes: filebytes });
};

self.edoratiosmessage = (text) =>
  self.postMessage({ kind: 'message', id, text });

var Module = {
  // getopt says what is wrong with an option on standard error.
  printErr: (text) => self.postMessage({ kind: 'message', id, text }),
  print: (text) => self.postMessage({ kind: 'message', id, text }),
  onRuntimeInitialized: () => {
    const description = JSON.parse(UTF8ToString(_edoratiosoptions()));
    self.postMessage({ kind: 'ready', description });
  },
};

importScripts('edoratios.js');

// A request ends with `done` whatever happens in the tool: a failure there
// is said as a message, with status 1.
self.onmessage = ({ data }) => {
  id = data.id;
  const started = performance.now();
  parts = data.file ? [] : null;
  filebytes = 0;
  let status = 1;
  let file = null;
  try {
    const encoder = new TextEncoder();
    const args = encoder.encode(data.args.map((arg) => arg + '\0').join(''));
    const input = encoder.encode(data.input + '\0');
    const argsat = _malloc(args.length + 1);
    const inputat = _malloc(input.length);
    HEAPU8.set(args, argsat);
    HEAPU8.set(input, inputat);
    try {
      status = _edoratiosrunpart(argsat, data.args.length, inputat,
                                 data.part ?? 0, data.parts ?? 1);
    } finally {
      _free(argsat);
      _free(inputat);
    }
    if (parts) file = new Blob(parts, { type: 'application/octet-stream' });
  } catch (error) {
    self.postMessage({ kind: 'message', id,
                       text: `edoratios: the tool failed: ${error}` });
    status = 1;
  } finally {
    parts = null;
    self.postMessage({ kind: 'done', id, status, file,
                       ms: performance.now() - started });
  }
};
