#!/usr/bin/python3
"""Another program holding the history's database locked, as a second copy of the game or a
tool reading it with a lock of its own would: it takes SQLite's exclusive lock on the file
(making it empty when there is none), creates READY_FILE once it holds the lock, and lets go
once RELEASE_FILE appears.

Usage: hold_history_lock.py DATABASE READY_FILE RELEASE_FILE
"""
import os
import sqlite3
import sys
import time


def main():
    database, ready, release = sys.argv[1:4]
    db = sqlite3.connect(database, isolation_level=None)
    db.execute("BEGIN EXCLUSIVE")
    open(ready, "w").close()
    deadline = time.monotonic() + 120
    while not os.path.exists(release) and time.monotonic() < deadline:
        time.sleep(0.01)
    db.execute("COMMIT")
    db.close()


if __name__ == "__main__":
    main()
