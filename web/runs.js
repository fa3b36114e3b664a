// The runs of the tool: each in a worker, a lane of runs in turn, with its
// messages, its blocks and its progress passed back to whoever asked.

// Workers, each a lane of runs in turn: the table shown, and the file of a
// download in as many parts as `fileparts`, each part a lane of its own,
// so that showing a table never stops a download and a large step table is
// written by several workers at once.
export const fileparts = Math.max(1, Math.min(2, navigator.hardwareConcurrency || 1));
export const filelanes = Array.from({ length: fileparts }, (_, i) => `file${i}`);
const lanes = {};
// The runs the workers have been asked for and have not finished, by their
// ids: a message of any other id belongs to a run that has ended, and is
// dropped.
const runs = new Map();
let lastid = 0;

// A fresh worker for the lane, and the promise of the options it describes.
export function startworker(name) {
  const worker = new Worker('worker.js');
  const lane = { name, worker, ready: null };
  worker.onerror = (event) => onworkererror(lane, event);
  lane.ready = new Promise((resolve) => {
    worker.onmessage = ({ data }) => {
      if (data.kind === 'ready') {
        worker.onmessage = onworker;
        resolve(data.description);
      }
    };
  });
  lanes[name] = lane;
  return lane.ready;
}

function finish(run, result) {
  runs.delete(run.id);
  run.resolve({ messages: run.messages, ...result });
}

function onworker({ data }) {
  const run = runs.get(data.id);
  if (!run) return;
  run.heard = true;
  if (data.kind === 'block') run.onblock(data.block);
  else if (data.kind === 'progress') run.onprogress(data.step, data.bytes);
  else if (data.kind === 'message') run.messages.push(data.text);
  else if (data.kind === 'done')
    finish(run, { status: data.status, ms: data.ms, file: data.file });
}

// A worker itself failed: every run it had ends with the reason, and a
// new worker takes its place.
function onworkererror(lane, event) {
  event.preventDefault();
  const reason = `edoratios: the page's worker failed: ${event.message}`;
  lane.worker.terminate();
  const ended = [...runs.values()].filter((run) => run.lane === lane.name);
  startworker(lane.name);
  for (const run of ended) {
    run.messages.push(reason);
    finish(run, { status: 1 });
  }
}

// Runs the tool in a lane; resolves with its status and messages, or with
// `cancelled` once cancel() has stopped it. `handlers` may say where the
// run is kept, so that it can be cancelled. With `file`, the worker makes a
// file of the table, or of the part `part` of `parts` of its steps.
export async function runtool(args, handlers, lane = 'show', file = false, part = 0,
                       parts = 1) {
  await (lanes[lane] ?? { ready: startworker(lane) }).ready;
  return new Promise((resolve) => {
    const run = { onblock: () => {}, onprogress: () => {}, ...handlers,
                  id: ++lastid, args, lane, file, part, parts,
                  messages: [], heard: false, resolve };
    runs.set(run.id, run);
    if (handlers.started) handlers.started(run);
    post(run);
  });
}

function post(run) {
  lanes[run.lane].worker.postMessage({ id: run.id, args: run.args, input: '',
                                       file: run.file, part: run.part,
                                       parts: run.parts });
}

// Stops the runs of a lane at once: its worker goes, and a new one takes
// its place. With a run for `only`, that run alone, if it has not ended:
// the runs of its lane that the worker had not yet begun go to the new
// worker. With no lane, the runs of every lane; with 'file', those of a
// download.
export function cancel(only) {
  if (only === undefined || only === 'file') {
    for (const name of only === 'file' ? filelanes : Object.keys(lanes))
      cancel(name);
    return;
  }
  const name = typeof only === 'string' ? only : only.lane;
  if (typeof only !== 'string' && !runs.has(only.id)) return;
  const live = [...runs.values()].filter((run) => run.lane === name);
  if (live.length === 0) return;
  lanes[name].worker.terminate();
  const ready = startworker(name);
  for (const run of live) {
    if (typeof only === 'string' || run === only || run.heard) {
      finish(run, { cancelled: true });
    } else {
      ready.then(() => post(run));
    }
  }
}


// Whether any run has been asked for and has not finished.
export function running() { return runs.size > 0; }
