#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Clears what JACK servers killed in earlier runs left in /dev/shm. JACK keeps
# a fixed number of server entries there and frees one only when its server
# ends cleanly, so leftovers would stop new test servers from starting. Only
# done while no JACK server runs at all.
if pgrep -x jackd >/dev/null || pgrep -x jackdmp >/dev/null; then
  exit 0
fi
rm -rf /dev/shm/jack-shm-registry /dev/shm/jack_db-* /dev/shm/jack-[0-9]* /dev/shm/jack_sem.* 2>/dev/null
exit 0
