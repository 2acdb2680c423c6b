"""One file queried from many threads while another thread closes it: every
query before the close answers right, every one after it raises ValueError,
and none touches the released file (the sanitizer build runs this too)."""
import struct
import threading

import rcb

NAMES = [b"name_%d" % i for i in range(2000)]
TRACE = [b"t1", b"t2", b"t3"]
THREADS = 8
ROUNDS = 20


def image():
    """An RCB image: the debug list holds NAMES, trace TRACE, check is all,
    threshold 42."""
    words = [823] + [0] * 27 + [42, -1, -1, 1, 0]
    blocks = b""
    for i, names in ((rcb.DEBUG, NAMES), (rcb.TRACE, TRACE)):
        block = b"".join(n + b"\0" for n in names)
        words[1 + 3 * i + 1] = len(names)
        words[1 + 3 * i + 2] = len(block)
        blocks += block
    words[1 + 3 * rcb.CHECK] = 1
    return struct.pack("<33i", *words) + blocks


# Each query with its right answer; a name not in the list walks the index
# to a free slot, the lookup that never ended on a released file.
QUERIES = [
    (lambda f: f.enabled("debug", b"name_1999"), True),
    (lambda f: f.enabled(rcb.DEBUG, "name_7"), True),
    (lambda f: f.enabled("debug", b"absent"), False),
    (lambda f: f.enabled("check", b"anything"), True),
    (lambda f: f.count("debug"), len(NAMES)),
    (lambda f: f.all("check"), True),
    (lambda f: f.names("trace"), TRACE),
    (lambda f: f.number("threshold"), 42),
    (lambda f: f.switch("collect"), True),
]


def query_until_closed(f, started, faults):
    """Asks every query in turn until one raises ValueError; notes any wrong
    answer or other exception in faults."""
    asked = 0
    try:
        while True:
            for query, expected in QUERIES:
                answer = query(f)
                if answer != expected:
                    faults.append("answered %r, not %r" % (answer, expected))
                asked += 1
                if asked == 50:
                    started.release()
    except ValueError:
        if asked < 50:
            faults.append("closed after %d queries, before it was closed" % asked)
    except Exception as e:  # pylint: disable=broad-except
        faults.append(repr(e))


def test_a_file_closed_while_threads_query_it_refuses_the_later_queries():
    data = image()
    for _ in range(ROUNDS):
        f = rcb.load(data, "threads.rcb")
        started = threading.Semaphore(0)
        faults = []
        threads = [threading.Thread(target=query_until_closed, args=(f, started, faults),
                                    daemon=True) for _ in range(THREADS)]
        for t in threads:
            t.start()
        for _ in threads:
            started.acquire()  # each thread has asked 50 queries
        f.close()
        assert f.closed
        for t in threads:
            t.join(60)  # a guard against a lookup on released memory, never ending
            assert not t.is_alive(), "a query did not return after close()"
        assert faults == []
