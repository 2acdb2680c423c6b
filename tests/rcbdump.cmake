# Tests of rcbdump.
