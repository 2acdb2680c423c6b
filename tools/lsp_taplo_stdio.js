// Runs the TOML language server of the npm package @taplo/lsp over standard
// input and output, for tools/lsp_feature_table.py: the package's command
// line tool is built without its language server, and the package itself
// only hands messages to a callback. Run from a directory whose
// node_modules holds @taplo/lsp:
//   NODE_PATH=/path/to/node_modules node tools/lsp_taplo_stdio.js
"use strict";
const fs = require("fs");
const path = require("path");
const { TaploLsp } = require("@taplo/lsp");

function write(message) {
  const body = Buffer.from(JSON.stringify(message), "utf8");
  process.stdout.write(`Content-Length: ${body.length}\r\n\r\n`);
  process.stdout.write(body);
}

const env = {
  now: () => new Date(),
  envVar: (name) => process.env[name],
  envVars: () => Object.entries(process.env),
  stdErrAtty: () => false,
  stdin: process.stdin,
  stdout: process.stdout,
  stderr: process.stderr,
  glob: () => [],
  readFile: (p) => fs.promises.readFile(p),
  writeFile: (p, bytes) => fs.promises.writeFile(p, bytes),
  urlToFilePath: (url) => decodeURIComponent(url.replace(/^file:\/\//, "")),
  isAbsolute: (p) => path.isAbsolute(p),
  cwd: () => process.cwd(),
  findConfigFile: () => undefined,
  fetch: { fetch, Headers, Request, Response },
};

TaploLsp.initialize(env, { onMessage: write }).then((lsp) => {
  let pending = Buffer.alloc(0);
  process.stdin.on("data", (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      const head = pending.indexOf("\r\n\r\n");
      if (head < 0) return;
      const match = /Content-Length: *(\d+)/i.exec(pending.subarray(0, head).toString());
      const length = match ? Number(match[1]) : 0;
      if (pending.length < head + 4 + length) return;
      const body = pending.subarray(head + 4, head + 4 + length).toString("utf8");
      pending = pending.subarray(head + 4 + length);
      const message = JSON.parse(body);
      lsp.send(message);
      if (message.method === "exit") setTimeout(() => process.exit(0), 100);
    }
  });
  process.stdin.on("end", () => process.exit(0));
});
