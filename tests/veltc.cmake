# Tests of veltc.
