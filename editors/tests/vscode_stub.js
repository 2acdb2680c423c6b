// The part of the `vscode` module the RCL extension touches while it
// activates and restarts, recording what it asks for. The client library
// also extends VS Code's classes (CodeAction, Diagnostic...) as it loads and
// registers its features as a client is made: every other name is an empty
// function or class whose members and results are more of the same.
'use strict';

function anything() {
  return new Proxy(function () {}, {
    get: (target, key) => (key in target ? target[key] : anything()),
    apply: () => anything(),
    construct: () => anything(),
  });
}

// A part of the module: its own members, then anything.
function part(members) {
  return new Proxy(members, {
    get: (target, key) => (key in target ? target[key] : anything()),
  });
}

const settings = new Map();
const watchers = [];
const commands = new Map();
const configurationListeners = new Set();
const output = [];

function disposable(dispose) {
  return { dispose };
}

// VS Code's event emitter, which the client library builds its events on.
class EventEmitter {
  constructor() {
    this.listeners = new Set();
    this.event = (listener) => {
      this.listeners.add(listener);
      return disposable(() => this.listeners.delete(listener));
    };
  }
  fire(value) {
    for (const listener of this.listeners) listener(value);
  }
  dispose() {
    this.listeners.clear();
  }
}

const vscode = {
  version: '1.67.0',
  EventEmitter,
  workspace: part({
    getConfiguration(section) {
      return { get: (key) => settings.get(`${section}.${key}`) };
    },
    createFileSystemWatcher(glob) {
      const watcher = part({ glob, dispose() {} });
      watchers.push(watcher);
      return watcher;
    },
    onDidChangeConfiguration(listener) {
      configurationListeners.add(listener);
      return disposable(() => configurationListeners.delete(listener));
    },
    workspaceFolders: undefined,
  }),
  commands: part({
    registerCommand(name, handler) {
      commands.set(name, handler);
      return disposable(() => commands.delete(name));
    },
  }),
  window: part({
    createOutputChannel(name) {
      const channel = { name, append: (text) => output.push(text), dispose() {} };
      channel.appendLine = (text) => channel.append(`${text}\n`);
      return channel;
    },
  }),
  // Test controls: the settings, what the extension registered, and a
  // change of the settings as VS Code announces it.
  stub: {
    settings,
    watchers,
    commands,
    output,
    changeSetting(key, value) {
      settings.set(key, value);
      const event = { affectsConfiguration: (section) => key === section || key.startsWith(`${section}.`) };
      return Promise.all([...configurationListeners].map((listener) => listener(event)));
    },
  },
};

module.exports = new Proxy(vscode, {
  get: (target, key) => (key in target ? target[key] : anything()),
});
