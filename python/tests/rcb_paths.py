"""Where the tests find rcb.h and the test vectors: RCB_HEADER and
RCB_VECTORS when set (the installed ones, say), else the source tree's."""
import os

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEADER = os.environ.get("RCB_HEADER") or os.path.join(SOURCE, "lib", "rcb.h")
VECTORS = os.environ.get("RCB_VECTORS") or os.path.join(SOURCE, "vectors")
