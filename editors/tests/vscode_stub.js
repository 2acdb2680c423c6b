// The part of the `vscode` module the RCL extension touches while it
// activates, recording what it asks for. The client library also extends
// VS Code's classes (CodeAction, Diagnostic...) as it loads: every other name
// is an empty class whose members are more of the same.
'use strict';

function anything() {
  return new Proxy(class {}, {
    get: (target, key) => (key in target ? target[key] : anything()),
  });
}

const settings = new Map();
const watchers = [];

const vscode = {
  workspace: {
    getConfiguration(section) {
      return { get: (key) => settings.get(`${section}.${key}`) };
    },
    createFileSystemWatcher(glob) {
      const watcher = { glob, dispose() {} };
      watchers.push(watcher);
      return watcher;
    },
  },
  // Test controls.
  stub: { settings, watchers },
};

module.exports = new Proxy(vscode, {
  get: (target, key) => (key in target ? target[key] : anything()),
});
