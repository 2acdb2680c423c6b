# Tests of errtrap.
