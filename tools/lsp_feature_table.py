#!/usr/bin/python3
"""Measures what a language server does, feature by feature, and prints a
Markdown table (feature x server).

Each server is started over stdio, initialized with an ordinary client's
capabilities, given two small documents of its language (one with two syntax
errors and a lint-like problem, one clean but badly laid out) and asked each
question a client asks. A cell says "yes" when the answer was useful, "no"
when the server does not announce the feature and gave nothing, and
"announced but empty" when it announces it and gave nothing.

  lsp_feature_table.py --server NAME LANGUAGE 'COMMAND ...' [--server ...]
  lsp_feature_table.py --check PROGRAM [ARGUMENT...]   (the RCL server alone)

LANGUAGE is one of rcl, toml, yaml. --check exits 1 when a feature the
server announces answers nothing (or the server fails), so that a feature
that rots shows; it prints the table too. Standard library only.
"""

import argparse
import json
import os
import queue
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT = 10.0  # seconds a request may take
SETTLE = 1.0  # seconds to wait for a later publishDiagnostics

# The samples, one set per language. "errors" holds two syntax errors and a
# lint-like problem; "fix" is a change that mends one error; "good" is clean but not formatted. Places are given as a unique
# text and an offset into it, so the samples stay readable.
SAMPLES = {
    "rcl": {
        "ext": "rcl",
        "language_id": "rcl",
        "errors": "debug : a a\npostcondtion : foo\nthreshold : x\n",
        "error_count": 2,
        "fix": ("threshold : x", 12, 13, "5"),
        "good": (
            "precondition : open_file read_block\n"
            "postcondition : read_block\n"
            "debug : \"Parser\" read_block scan_token\n"
            "        close_file\n"
            "\n"
            "threshold : 10\n"
            "collect : on\n"
        ),
        "at": {
            "statement": ("collect : on", 0),
            "typed": ("\n\nthreshold", 1),
            "key": ("threshold", 0),
            "value": ("on\n", 0),
            "hover": ("read_block\npost", 2),
            "name": ("read_block\npost", 2),
            "range": ("debug", 0, "close_file\n"),
        },
        "query": "read",
    },
    "toml": {
        "ext": "toml",
        "language_id": "toml",
        "errors": 'title = "demo"\nport = = 80\n[server]\nhost = "a"\nhost = "b"\nname = \n',
        "error_count": 2,
        "fix": ("port = = 80", 5, 7, ""),
        "good": (
            "#:schema ./schema.json\n"
            "# See https://example.com/config for the keys.\n"
            'title   =   "demo"\n'
            "\n"
            "[server]\n"
            'host = "localhost"\n'
            "tags = [\n"
            '  "a",\n'
            '  "b",\n'
            "]\n"
            "enabled = true\n"
            "\n"
            "[client]\n"
            'host = "remote"\n'
        ),
        "at": {
            "statement": ("\n\n[client]", 1),
            "typed": ("\n\n[client]", 1),
            "key": ("host = \"localhost\"", 0),
            "value": ("true", 0),
            "hover": ("host = \"localhost\"", 1),
            "name": ("server]", 1),
            "range": ('title', 0, 'demo"\n'),
        },
        "query": "host",
    },
    "yaml": {
        "ext": "yaml",
        "language_id": "yaml",
        "errors": "name: demo\nlist:\n\t- a\nkey: [1, 2\nname: again\n",
        "error_count": 2,
        "fix": ("\t- a", 0, 1, "  "),
        "good": (
            "# yaml-language-server: $schema=./schema.json\n"
            "# See https://example.com/config for the keys.\n"
            "name:    demo\n"
            "\n"
            "server:\n"
            "  host: localhost\n"
            "  port:   8080\n"
            "  tags:\n"
            "    - a\n"
            "    - b\n"
            "  enabled: true\n"
            "base: &base\n"
            "  x: 1\n"
            "derived: *base\n"
        ),
        "at": {
            "statement": ("\n\nserver", 1),
            "typed": ("  host: localhost", 0),
            "key": ("  host: localhost", 2),
            "value": ("true", 0),
            "hover": ("  host: localhost", 3),
            "name": ("*base", 2),
            "range": ("name:", 0, "demo\n"),
        },
        "query": "host",
    },
}

# The TOML and YAML samples name this schema (schema.json beside them), as
# their users' files get one from a catalog: both servers complete and hover
# from a schema only.
SCHEMA = {
    "$schema": "http://json-schema.org/draft-07/schema#",
    "type": "object",
    "properties": {
        "title": {"type": "string", "description": "What the file configures."},
        "name": {"type": "string", "description": "What the file configures."},
        "server": {
            "type": "object",
            "description": "Where the server listens.",
            "properties": {
                "host": {"type": "string", "description": "The host name."},
                "port": {"type": "integer", "description": "The port."},
                "tags": {"type": "array", "items": {"type": "string"}},
                "enabled": {"type": "boolean", "description": "Whether it runs."},
            },
        },
        "client": {
            "type": "object",
            "properties": {"host": {"type": "string", "description": "The host name."}},
        },
        "base": {"type": "object"},
        "derived": {"type": "object"},
    },
}

# The rows: (feature, the capability that announces it or None).
FEATURES = [
    ("diagnostics on open", "textDocumentSync"),
    ("diagnostics on change", "textDocumentSync"),
    ("errors reported of a file with two", None),
    ("diagnostic codes", None),
    ("quick fixes (code actions with edits)", "codeActionProvider"),
    ("completion at a statement start", "completionProvider"),
    ("completion at a key", "completionProvider"),
    ("completion of values", "completionProvider"),
    ("hover", "hoverProvider"),
    ("document symbols", "documentSymbolProvider"),
    ("formatting (whole document)", "documentFormattingProvider"),
    ("formatting (range)", "documentRangeFormattingProvider"),
    ("folding ranges", "foldingRangeProvider"),
    ("selection ranges", "selectionRangeProvider"),
    ("semantic tokens", "semanticTokensProvider"),
    ("document links", "documentLinkProvider"),
    ("rename", "renameProvider"),
    ("references", "referencesProvider"),
    ("definition", "definitionProvider"),
    ("document highlight", "documentHighlightProvider"),
    ("workspace symbols", "workspaceSymbolProvider"),
    ("on-type formatting", "documentOnTypeFormattingProvider"),
    ("code lens", "codeLensProvider"),
    ("signature help", "signatureHelpProvider"),
    ("inlay hints", "inlayHintProvider"),
    ("workspace/didChangeWatchedFiles", None),
    ("configuration pulls (workspace/configuration)", None),
]

CLIENT_CAPABILITIES = {
    "general": {"positionEncodings": ["utf-16"]},
    "workspace": {
        "applyEdit": True,
        "workspaceEdit": {"documentChanges": True},
        "configuration": True,
        "workspaceFolders": True,
        "didChangeConfiguration": {"dynamicRegistration": False},
        "didChangeWatchedFiles": {"dynamicRegistration": True},
        "symbol": {"dynamicRegistration": False},
        "semanticTokens": {"refreshSupport": False},
        "codeLens": {"refreshSupport": False},
        "inlayHint": {"refreshSupport": False},
    },
    "textDocument": {
        "synchronization": {"dynamicRegistration": False, "didSave": True},
        "completion": {
            "dynamicRegistration": False,
            "completionItem": {
                "snippetSupport": False,
                "documentationFormat": ["markdown", "plaintext"],
            },
            "contextSupport": True,
        },
        "hover": {"dynamicRegistration": False, "contentFormat": ["markdown", "plaintext"]},
        "signatureHelp": {"dynamicRegistration": False},
        "references": {"dynamicRegistration": False},
        "definition": {"dynamicRegistration": False, "linkSupport": True},
        "documentHighlight": {"dynamicRegistration": False},
        "documentSymbol": {
            "dynamicRegistration": False,
            "hierarchicalDocumentSymbolSupport": True,
        },
        "codeAction": {
            "dynamicRegistration": False,
            "codeActionLiteralSupport": {
                "codeActionKind": {
                    "valueSet": ["", "quickfix", "refactor", "source", "source.organizeImports"]
                }
            },
            "isPreferredSupport": True,
        },
        "codeLens": {"dynamicRegistration": False},
        "documentLink": {"dynamicRegistration": False},
        "formatting": {"dynamicRegistration": False},
        "rangeFormatting": {"dynamicRegistration": False},
        "onTypeFormatting": {"dynamicRegistration": False},
        "rename": {"dynamicRegistration": False, "prepareSupport": True},
        "publishDiagnostics": {"relatedInformation": True, "versionSupport": True},
        "foldingRange": {"dynamicRegistration": False, "lineFoldingOnly": True},
        "selectionRange": {"dynamicRegistration": False},
        "semanticTokens": {
            "dynamicRegistration": False,
            "requests": {"full": True, "range": True},
            "tokenTypes": ["keyword", "variable", "string", "number", "property", "comment"],
            "tokenModifiers": [],
            "formats": ["relative"],
        },
        "inlayHint": {"dynamicRegistration": False},
    },
    "window": {"workDoneProgress": False},
}


class Server:
    """A server process and the messages it sent."""

    def __init__(self, command, root):
        self.proc = subprocess.Popen(
            command,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            cwd=root,
        )
        self.root = root
        self.next_id = 1
        self.incoming = queue.Queue()
        self.notifications = []  # (time, message)
        self.server_requests = []  # the requests the server sent us
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.incoming.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.lower() == b"content-length":
                    length = int(value)
            if length is None:
                continue
            body = out.read(length)
            try:
                self.incoming.put(json.loads(body))
            except ValueError:
                pass

    def _write(self, message):
        body = json.dumps(message).encode()
        try:
            self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def notify(self, method, params):
        self._write({"jsonrpc": "2.0", "method": method, "params": params})

    def _answer(self, message):
        # What a client answers to the server's own requests.
        self.server_requests.append(message)
        method = message["method"]
        result = None
        if method == "workspace/configuration":
            result = [None for _ in message.get("params", {}).get("items", [])]
        elif method == "workspace/workspaceFolders":
            result = [{"uri": uri_of(self.root), "name": "w"}]
        self._write({"jsonrpc": "2.0", "id": message["id"], "result": result})

    def pump(self, until, timeout):
        """Reads messages until until(message) holds or timeout passes; the
        message, or None."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                message = self.incoming.get(timeout=left)
            except queue.Empty:
                return None
            if message is None:
                self.incoming.put(None)  # ended: stays ended
                return None
            if "method" in message and "id" in message:
                self._answer(message)
            elif "method" in message:
                self.notifications.append((time.monotonic(), message))
            if until(message):
                return message

    def request(self, method, params, timeout=TIMEOUT):
        """The reply's message (result or error), or None after timeout."""
        rid = self.next_id
        self.next_id += 1
        self._write({"jsonrpc": "2.0", "id": rid, "method": method, "params": params})
        return self.pump(lambda m: m.get("id") == rid and "method" not in m, timeout)

    def diagnostics(self, uri, since, timeout=TIMEOUT):
        """The last diagnostics published for uri after since: waits for the
        first, then SETTLE seconds for more; None when none came."""
        def published(m):
            return m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == uri

        def last():
            found = [m for t, m in self.notifications if t >= since and published(m)]
            return found[-1]["params"]["diagnostics"] if found else None

        if last() is None:
            self.pump(published, timeout)
        # A server that publishes again and again is cut off after a few.
        for _ in range(10):
            if last() is None or not self.pump(published, SETTLE):
                break
        return last()

    def stop(self):
        if self.proc.poll() is None:
            self.request("shutdown", None, timeout=3)
        self.notify("exit", None)
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


VERBOSE = False


def verbose(name, what):
    if VERBOSE:
        print("%s: %s" % (name, json.dumps(what)), file=sys.stderr)


def uri_of(path):
    return "file://" + path


def position(text, at):
    """The LSP position of the byte at offset at (UTF-16; the samples are
    ASCII)."""
    return {"line": text.count("\n", 0, at), "character": at - (text.rfind("\n", 0, at) + 1)}


def place(text, where):
    """The position of where = (unique text, offset into it)."""
    needle, delta = where
    return position(text, text.index(needle) + delta)


def end_of(text, needle):
    return position(text, text.index(needle) + len(needle))


def result_of(reply):
    if reply is None:
        return "timeout"
    if "error" in reply:
        return "error"
    return reply.get("result")


def nonempty(result):
    if result in ("timeout", "error", None):
        return False
    if isinstance(result, dict):
        if "items" in result:  # a CompletionList
            return bool(result["items"])
        if "contents" in result:  # a Hover
            c = result["contents"]
            return bool(c.get("value") if isinstance(c, dict) else c)
        if "data" in result:  # SemanticTokens
            return bool(result["data"])
        if "signatures" in result:
            return bool(result["signatures"])
        if "changes" in result or "documentChanges" in result:
            return bool(result.get("changes") or result.get("documentChanges"))
        return bool(result)
    return bool(result)


def edit_count(edit):
    """The text edits a WorkspaceEdit makes."""
    if not isinstance(edit, dict):
        return 0
    n = sum(len(v) for v in (edit.get("changes") or {}).values())
    for change in edit.get("documentChanges") or []:
        n += len(change.get("edits", []))
    return n


class Measure:
    """One server's answers, feature by feature."""

    def __init__(self, name, language, command):
        self.name = name
        self.language = language
        self.command = command
        self.cells = {}
        self.caps = {}
        self.info = {}
        self.server = None
        self.timed_out = False  # why the last request had no answer

    def cell(self, feature, useful, detail=""):
        capability = dict(FEATURES)[feature]
        announced = capability is not None and bool(self.caps.get(capability))
        if useful:
            text = "yes"
        elif announced:
            text = "announced but empty"
        else:
            text = "no"
        if self.timed_out:
            detail = self.timed_out
            self.timed_out = False
        if detail:
            text += " (" + detail + ")"
        self.cells[feature] = (text, announced, bool(useful))

    def run(self):
        sample = SAMPLES[self.language]
        root = tempfile.mkdtemp(prefix="lsp-features-")
        try:
            self._run(sample, root)
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def _run(self, sample, root):
        good_path = os.path.join(root, "good." + sample["ext"])
        errors_path = os.path.join(root, "errors." + sample["ext"])
        good, errors = sample["good"], sample["errors"]
        for path, text in ((good_path, good), (errors_path, errors)):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(root, "schema.json"), "w", encoding="utf-8") as f:
            json.dump(SCHEMA, f)
        good_uri, errors_uri = uri_of(good_path), uri_of(errors_path)
        self.server = None
        try:
            self._start(root)
            self._diagnostics(self.server, sample, errors_uri, errors)
            self._features(sample, root, good_uri, good)
            self._workspace(self.server, sample)
        finally:
            if self.server:
                self.server.stop()

    def _start(self, root):
        """Starts and initializes the server; self.server."""
        self.server = s = Server(self.command, root)
        reply = s.request(
            "initialize",
            {
                "processId": os.getpid(),
                "clientInfo": {"name": "lsp_feature_table"},
                "rootUri": uri_of(root),
                "rootPath": root,
                "workspaceFolders": [{"uri": uri_of(root), "name": "w"}],
                "capabilities": CLIENT_CAPABILITIES,
                "initializationOptions": {},
            },
        )
        result = result_of(reply)
        if not isinstance(result, dict):
            raise RuntimeError("initialize was not answered: %r" % (result,))
        self.caps = result.get("capabilities", {})
        self.info = result.get("serverInfo", {})
        s.notify("initialized", {})
        s.notify("workspace/didChangeConfiguration", {"settings": {}})

    def _diagnostics(self, s, sample, uri, text):
        since = time.monotonic()
        s.notify(
            "textDocument/didOpen",
            {"textDocument": {"uri": uri, "languageId": sample["language_id"], "version": 1, "text": text}},
        )
        opened = s.diagnostics(uri, since)
        count = len(opened or [])
        self.cell("diagnostics on open", count > 0, "%d" % count if opened else "")
        errors = [d for d in opened or [] if d.get("severity", 1) == 1]
        n, want = len(errors), sample["error_count"]
        if n >= want:
            how = "all %d errors" % want
        elif n == 1:
            how = "only the first"
        else:
            how = "%d errors" % n
        self.cell("errors reported of a file with two", n >= want, how)
        # Useful when they tell the sample's different problems apart.
        codes = sorted(set(str(d["code"]) for d in opened or [] if d.get("code") not in (None, "")))
        self.cell("diagnostic codes", len(codes) > 1, ", ".join(codes))

        # Quick fixes for what was reported: actions that carry an edit.
        actions = result_of(
            s.request(
                "textDocument/codeAction",
                {
                    "textDocument": {"uri": uri},
                    "range": {"start": {"line": 0, "character": 0}, "end": end_of(text, text)},
                    "context": {"diagnostics": opened or [], "only": ["quickfix"]},
                },
            )
        )
        with_edit = [a for a in actions or [] if isinstance(actions, list) and a.get("edit")]
        commands = [a for a in actions or [] if isinstance(actions, list) and not a.get("edit")]
        detail = "%d with edits" % len(with_edit) if with_edit else ""
        if commands and not with_edit:
            detail = "%d commands only" % len(commands)
        self.cell("quick fixes (code actions with edits)", bool(with_edit), detail)

        needle, start, end, new = sample["fix"]
        at = text.index(needle)
        mended = text[: at + start] + new + text[at + end :]
        sync = self.caps.get("textDocumentSync")
        kind = sync.get("change", 0) if isinstance(sync, dict) else sync
        change = {"text": mended}  # a server that takes whole texts only gets one
        if kind == 2:
            change = {
                "range": {"start": place(text, (needle, start)), "end": place(text, (needle, end))},
                "text": new,
            }
        since = time.monotonic()
        s.notify(
            "textDocument/didChange",
            {"textDocument": {"uri": uri, "version": 2}, "contentChanges": [change]},
        )
        changed = s.diagnostics(uri, since)
        # The mended error goes, and nothing else counts: a lint may show
        # only once the error before it is gone.
        left = len([d for d in changed or [] if d.get("severity", 1) == 1])
        fewer = changed is not None and 0 < left < n
        for d in (opened or []) + ["after the change:"] + (changed or []):
            verbose(self.name, d)
        detail = "%d after the fix" % len(changed) if changed is not None else ""
        if kind != 2:
            detail += ", whole text only" if detail else "whole text only"
        self.cell("diagnostics on change", fewer, detail)

    def _features(self, sample, root, uri, text):
        at = sample["at"]
        doc = {"uri": uri}

        def open_good():
            self.server.notify(
                "textDocument/didOpen",
                {"textDocument": {"uri": uri, "languageId": sample["language_id"], "version": 1, "text": text}},
            )
            self.server.diagnostics(uri, 0, timeout=3)

        open_good()

        def ask(method, params):
            p = {"textDocument": doc}
            p.update(params)
            result = result_of(self.server.request(method, p))
            if result == "timeout":
                # A server that stopped answering one question is started
                # anew for the next, so that one fault is one cell.
                ended = self.server.proc.poll() is not None
                self.timed_out = "the server ended" if ended else "no answer in %g s" % TIMEOUT
                self.server.stop()
                self._start(root)
                open_good()
            return result

        def items(result):
            if isinstance(result, dict):
                result = result.get("items")
            return result if isinstance(result, list) else []

        for feature, where in (
            ("completion at a statement start", "statement"),
            ("completion at a key", "key"),
            ("completion of values", "value"),
        ):
            found = items(ask("textDocument/completion", {"position": place(text, at[where])}))
            labels = [i.get("label") for i in found]
            self.cell(feature, bool(found), "%d: %s" % (len(labels), ", ".join(labels[:3])) if found else "")

        hover = ask("textDocument/hover", {"position": place(text, at["hover"])})
        self.cell("hover", nonempty(hover))

        symbols = ask("textDocument/documentSymbol", {})
        tree = isinstance(symbols, list) and symbols and "selectionRange" in symbols[0]
        self.cell(
            "document symbols",
            nonempty(symbols),
            "%d, %s" % (len(symbols), "hierarchical" if tree else "flat") if nonempty(symbols) else "",
        )

        options = {"tabSize": 2, "insertSpaces": True}
        whole = ask("textDocument/formatting", {"options": options})
        self.cell("formatting (whole document)", nonempty(whole))
        r_start = place(text, at["range"][:2])
        r_end = end_of(text, at["range"][2])
        ranged = ask(
            "textDocument/rangeFormatting",
            {"range": {"start": r_start, "end": r_end}, "options": options},
        )
        self.cell("formatting (range)", nonempty(ranged))

        folds = ask("textDocument/foldingRange", {})
        self.cell("folding ranges", nonempty(folds), "%d" % len(folds) if nonempty(folds) else "")

        selection = ask("textDocument/selectionRange", {"positions": [place(text, at["name"])]})
        depth = 0
        if nonempty(selection):
            node = selection[0]
            while isinstance(node, dict):
                depth += 1
                node = node.get("parent")
        self.cell("selection ranges", depth > 0, "%d levels" % depth if depth else "")

        tokens = ask("textDocument/semanticTokens/full", {})
        self.cell("semantic tokens", nonempty(tokens))

        links = ask("textDocument/documentLink", {})
        self.cell("document links", nonempty(links))

        name = place(text, at["name"])
        renamed = ask("textDocument/rename", {"position": name, "newName": "renamed_x"})
        n = edit_count(renamed) if isinstance(renamed, dict) else 0
        self.cell("rename", n > 0, "%d edit%s" % (n, "s" if n > 1 else "") if n else "")

        refs = ask(
            "textDocument/references",
            {"position": name, "context": {"includeDeclaration": True}},
        )
        self.cell("references", nonempty(refs), "%d" % len(refs) if nonempty(refs) else "")

        definition = ask("textDocument/definition", {"position": name})
        self.cell("definition", nonempty(definition))

        highlights = ask("textDocument/documentHighlight", {"position": name})
        self.cell(
            "document highlight",
            nonempty(highlights),
            "%d" % len(highlights) if nonempty(highlights) else "",
        )

        on_type = self.caps.get("documentOnTypeFormattingProvider") or {}
        trigger = on_type.get("firstTriggerCharacter", "\n")
        typed = ask(
            "textDocument/onTypeFormatting",
            {"position": place(text, at["typed"]), "ch": trigger, "options": options},
        )
        self.cell("on-type formatting", nonempty(typed), "on %r" % trigger if on_type else "")

        lenses = ask("textDocument/codeLens", {})
        self.cell("code lens", nonempty(lenses))

        signature = ask("textDocument/signatureHelp", {"position": place(text, at["value"])})
        self.cell("signature help", nonempty(signature))

        hints = ask(
            "textDocument/inlayHint",
            {"range": {"start": {"line": 0, "character": 0}, "end": end_of(text, text)}},
        )
        self.cell("inlay hints", nonempty(hints))

    def _workspace(self, s, sample):
        found = result_of(s.request("workspace/symbol", {"query": sample["query"]}))
        self.cell("workspace symbols", nonempty(found), "%d" % len(found) if nonempty(found) else "")
        registered = [
            r["method"]
            for m in s.server_requests
            if m["method"] == "client/registerCapability"
            for r in m["params"].get("registrations", [])
        ]
        watched = "workspace/didChangeWatchedFiles" in registered
        self.cell("workspace/didChangeWatchedFiles", watched, "registered" if watched else "")
        pulls = sum(1 for m in s.server_requests if m["method"] == "workspace/configuration")
        self.cell(
            "configuration pulls (workspace/configuration)",
            pulls > 0,
            "%d request%s" % (pulls, "s" if pulls > 1 else "") if pulls else "",
        )


def table(measures):
    lines = ["| feature | " + " | ".join(m.name for m in measures) + " |"]
    lines.append("|---" * (len(measures) + 1) + "|")
    for feature, _ in FEATURES:
        cells = [m.cells.get(feature, ("not measured", False, False))[0] for m in measures]
        lines.append("| " + feature + " | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument(
        "--server",
        nargs=3,
        action="append",
        metavar=("NAME", "LANGUAGE", "COMMAND"),
        default=[],
        help="a server to measure: its name in the table, its language (rcl, toml, yaml), "
        "the command that starts it over stdio",
    )
    parser.add_argument(
        "--check",
        nargs=argparse.REMAINDER,
        metavar="PROGRAM",
        help="(last) measure the RCL server that PROGRAM and the words after it start; "
        "exit 1 when a feature it announces answers nothing",
    )
    parser.add_argument("--verbose", action="store_true", help="print the diagnostics to standard error")
    args = parser.parse_args()
    global VERBOSE
    VERBOSE = args.verbose
    servers = [(name, language, shlex.split(command)) for name, language, command in args.server]
    if args.check:
        servers = [("rcl-language-server", "rcl", args.check)]
    if not servers:
        parser.error("no server given")
    measures = []
    failed = False
    for name, language, argv in servers:
        if language not in SAMPLES:
            parser.error("unknown language %s" % language)
        # The server runs in a temporary directory: a relative path to a
        # program or script is taken from here.
        argv = [
            os.path.abspath(w) if os.sep in w and not os.path.isabs(w) and os.path.exists(w) else w
            for w in argv
        ]
        m = Measure(name, language, argv)
        try:
            m.run()
        except (RuntimeError, OSError) as e:
            print("%s: %s" % (name, e), file=sys.stderr)
            failed = True
        measures.append(m)
    print(table(measures))
    for m in measures:
        print("\n%s: %s, started as `%s`" % (m.name, json.dumps(m.info), m.command and shlex.join(m.command)))
    if args.check:
        for feature, (text, announced, useful) in measures[0].cells.items():
            if announced and not useful:
                print("%s: announced, but answered nothing useful" % feature, file=sys.stderr)
                failed = True
        if not measures[0].cells:
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
