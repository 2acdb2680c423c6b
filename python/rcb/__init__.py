"""Reads RCB run-time control files, the binary files that veltc writes,
through librcb (librcb.so.1), with ctypes: nothing to build.

    import rcb

    with rcb.open("app.rcb") as f:
        f.enabled("precondition", "deposit")  # True or False
        f.names(rcb.DEBUG)                    # [b'Parser', b'scan_token']
        f.number("threshold")                 # 100, or None when not set
        f.switch("collect")                   # True or False

A list, number or switch is named by its RCL keyword ("debug_key",
"max_handles", "sys_val_chk") or by its constant (DEBUG_KEY, MAX_HANDLES,
SYS_VAL_CHK). Names are bytes: a str is encoded as UTF-8, and names are
compared byte for byte, with no case folding. A file that cannot be read or
is no sound RCB file raises rcb.Error with librcb's message, for example
"app.rcb: the magic number is 824, not 823: this is no RCB file".
"""

import ctypes
import os

__all__ = [
    "Error", "File", "open", "open_fd", "load", "version",
    "LISTS", "NUMBERS", "SWITCHES",
    "PRECONDITION", "POSTCONDITION", "INVARIANT", "LOOP_INVARIANT", "LOOP_VARIANT",
    "DEBUG", "CHECK", "TRACE", "DEBUG_KEY", "THRESHOLD", "MAX_HANDLES", "CACHE_SIZE",
    "COLLECT", "SYS_VAL_CHK", "OK", "ERROR_SYSTEM", "ERROR_FORMAT", "ERROR_MEMORY",
    "ERROR_ARGUMENT", "MESSAGE_SIZE",
]

__version__ = "1.4"

# The values of rcb.h (a test reads them from the header, and the keywords
# are checked against the library's when this module is imported).
# ORDER: enum rcb_list, the RCB header's order.
LISTS = ("precondition", "postcondition", "invariant", "loop_invariant", "loop_variant",
         "debug", "check", "trace", "debug_key")
(PRECONDITION, POSTCONDITION, INVARIANT, LOOP_INVARIANT, LOOP_VARIANT, DEBUG, CHECK, TRACE,
 DEBUG_KEY) = range(9)
# ORDER: enum rcb_number.
NUMBERS = ("threshold", "max_handles", "cache_size")
THRESHOLD, MAX_HANDLES, CACHE_SIZE = range(3)
# ORDER: enum rcb_switch.
SWITCHES = ("collect", "sys_val_chk")
COLLECT, SYS_VAL_CHK = range(2)
# enum rcb_code.
OK, ERROR_SYSTEM, ERROR_FORMAT, ERROR_MEMORY, ERROR_ARGUMENT = range(5)
MESSAGE_SIZE = 4608


class _error_record(ctypes.Structure):
    """struct rcb_error."""
    _fields_ = [("code", ctypes.c_int), ("system_errno", ctypes.c_int),
                ("message", ctypes.c_char * MESSAGE_SIZE)]


def _library_path():
    """The librcb.so.1 installed with this module (cmake --install under a
    prefix of its own writes _installed.py, the path from here), else the one
    the dynamic loader finds."""
    try:
        from . import _installed
    except ImportError:
        return "librcb.so.1"
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), _installed.LIBRARY)


def _load_library():
    lib = ctypes.CDLL(_library_path())
    c_file = ctypes.c_void_p
    signatures = {
        "rcb_open": (ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(c_file),
                                    ctypes.POINTER(_error_record)]),
        "rcb_open_fd": (ctypes.c_int, [ctypes.c_int, ctypes.c_char_p, ctypes.POINTER(c_file),
                                       ctypes.POINTER(_error_record)]),
        "rcb_load": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                    ctypes.POINTER(c_file), ctypes.POINTER(_error_record)]),
        "rcb_close": (None, [c_file]),
        "rcb_all": (ctypes.c_int, [c_file, ctypes.c_int]),
        "rcb_count": (ctypes.c_size_t, [c_file, ctypes.c_int]),
        # The name's address, not a c_char_p: its length comes with it.
        "rcb_name": (ctypes.c_void_p, [c_file, ctypes.c_int, ctypes.c_size_t,
                                       ctypes.POINTER(ctypes.c_size_t)]),
        "rcb_enabled": (ctypes.c_int, [c_file, ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t]),
        "rcb_number": (ctypes.c_int32, [c_file, ctypes.c_int]),
        "rcb_switch": (ctypes.c_int, [c_file, ctypes.c_int]),
        "rcb_list_keyword": (ctypes.c_char_p, [ctypes.c_int]),
        "rcb_number_keyword": (ctypes.c_char_p, [ctypes.c_int]),
        "rcb_switch_keyword": (ctypes.c_char_p, [ctypes.c_int]),
        "rcb_version": (ctypes.c_char_p, []),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    # A library whose enums are in another order would answer for the wrong
    # list: refuse it here rather than answer.
    for keywords, function in ((LISTS, lib.rcb_list_keyword),
                               (NUMBERS, lib.rcb_number_keyword),
                               (SWITCHES, lib.rcb_switch_keyword)):
        theirs = tuple(function(i).decode() for i in range(len(keywords)))
        if theirs != keywords:
            raise ImportError("librcb.so.1 names %r, not %r" % (theirs, keywords))
    return lib


_lib = _load_library()
_enabled = _lib.rcb_enabled
# A list by keyword or by constant (bool, though an int, names no list).
_LIST_INDEX = {**{k: i for i, k in enumerate(LISTS)}, **{i: i for i in range(len(LISTS))}}
_KEY_TYPES = (str, int)


class Error(Exception):
    """A file that cannot be read, or is no sound RCB file. str() of it is
    librcb's message; code is one of ERROR_SYSTEM, ERROR_FORMAT, ERROR_MEMORY
    and ERROR_ARGUMENT, and system_errno the errno of a failed system call
    (else 0)."""

    def __init__(self, code, system_errno, message):
        super().__init__(message)
        self.code = code
        self.system_errno = system_errno
        self.message = message


def _index(which, keywords, what):
    if isinstance(which, str):
        try:
            return keywords.index(which)
        except ValueError:
            raise ValueError("no %s is called %r; they are %s"
                             % (what, which, ", ".join(keywords))) from None
    if isinstance(which, int) and not isinstance(which, bool) and 0 <= which < len(keywords):
        return which
    raise ValueError("no %s has the number %r (0 to %d)" % (what, which, len(keywords) - 1))


def _name_bytes(name):
    if isinstance(name, str):
        return name.encode("utf-8")
    if isinstance(name, bytes):
        return name
    if isinstance(name, (bytearray, memoryview)):
        return bytes(name)
    raise TypeError("a name is bytes or str, not %s" % type(name).__name__)


class File:
    """An open RCB file (from open, open_fd or load). Use it in a with
    statement, or call close(); a closed file raises ValueError. Any number
    of threads may query one file at once, and one may close it meanwhile:
    the queries under way finish, and every later one raises ValueError."""

    # A query calls into librcb without the GIL, so close() must not release
    # the handle under one. Each query puts an entry into _queries before it
    # reads _handle and takes it out when it is done; close() sets _handle to
    # None; and the handle is released, by close() or by the query that ends
    # last after it, when _handle is None and _queries is empty, by whoever
    # takes it from _owned. A query that read the handle has its entry in
    # _queries since before close() cleared it, so no one finds _queries
    # empty until that query is done. Each step is one operation on a list or
    # an attribute, whole under the GIL: no lock costs the common call.

    def __init__(self, handle):
        self._handle = handle  # None once closed
        self._queries = []
        self._owned = [handle]

    def close(self):
        """Releases the file, once the queries under way have finished;
        closing it again does nothing."""
        self._handle = None
        self._release()

    def _release(self):
        """Releases the closed handle if no query holds it and no one else
        has released it."""
        if not self._queries:
            try:
                handle = self._owned.pop()
            except IndexError:
                return
            _lib.rcb_close(handle)

    def __del__(self):
        self.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    @property
    def closed(self):
        return self._handle is None

    def _query(self, function, *args):
        """function(handle, *args) with the handle held (see above)."""
        queries = self._queries
        queries.append(None)
        try:
            handle = self._handle
            if handle is None:
                raise ValueError("the RCB file is closed")
            return function(handle, *args)
        finally:
            queries.pop()
            if self._handle is None:
                self._release()

    def enabled(self, list, name):
        """True when list is "all" or holds name (bytes, or str as UTF-8),
        compared byte for byte."""
        # The common case in as few steps as can be: this is the call a
        # run-time system makes most; _query() written out (through it, 1.05-1.06
        # of the time: 636 against 601 ns a call here).
        kind = type(name)
        data = name if kind is bytes else name.encode("utf-8") if kind is str else _name_bytes(name)
        if type(list) in _KEY_TYPES and list in _LIST_INDEX:
            index = _LIST_INDEX[list]
        else:
            index = _index(list, LISTS, "list")
        queries = self._queries
        queries.append(None)
        try:
            handle = self._handle
            if handle is None:
                raise ValueError("the RCB file is closed")
            return _enabled(handle, index, data, len(data)) != 0
        finally:
            queries.pop()
            if self._handle is None:
                self._release()

    def all(self, list):
        """True when list stands for every name."""
        return self._query(_lib.rcb_all, _index(list, LISTS, "list")) != 0

    def count(self, list):
        """How many names list holds (0 for "all" or "none")."""
        return self._query(_lib.rcb_count, _index(list, LISTS, "list"))

    def names(self, list):
        """The names of list as bytes, in file order ([] for "all" or "none")."""
        return self._query(_names_of, _index(list, LISTS, "list"))

    def number(self, which):
        """The number (0 to 2147483647), or None when the RCL file did not set it."""
        value = self._query(_lib.rcb_number, _index(which, NUMBERS, "number"))
        return None if value < 0 else value

    def switch(self, which):
        """True when the switch is on."""
        return self._query(_lib.rcb_switch, _index(which, SWITCHES, "switch")) != 0


def _names_of(handle, i):
    """The names of list i of the open file handle, as bytes."""
    length = ctypes.c_size_t()
    names = []
    for n in range(_lib.rcb_count(handle, i)):
        address = _lib.rcb_name(handle, i, n, ctypes.byref(length))
        names.append(ctypes.string_at(address, length.value))
    return names


def _opened(call, *args):
    handle = ctypes.c_void_p()
    err = _error_record()
    if call(*args, ctypes.byref(handle), ctypes.byref(err)) != OK:
        raise Error(err.code, err.system_errno, err.message.decode("utf-8", "replace"))
    return File(handle)


def _c_string(text):
    data = os.fsencode(text)
    # The C string would end at the NUL, and name another file.
    if b"\0" in data:
        raise ValueError("embedded null byte")
    return data


def open(path):  # pylint: disable=redefined-builtin
    """Opens and checks the RCB file at path (str, bytes or a path object)."""
    return _opened(_lib.rcb_open, _c_string(path))


def open_fd(fd, name="-"):
    """Reads an RCB file from the open descriptor fd, from where it stands;
    fd stays open. name names the file in messages."""
    return _opened(_lib.rcb_open_fd, fd, _c_string(name))


def load(data, name="-"):
    """Checks the bytes data as an RCB file; name names it in messages."""
    data = bytes(data)
    return _opened(_lib.rcb_load, data, len(data), _c_string(name))


def version():
    """The version of the librcb loaded, such as "1.4"."""
    return _lib.rcb_version().decode()
