#pragma once

struct sqlite3;

/**
 * Replaces SQLite's LIKE on a connection by one that ignores the case of every letter, not
 * only of ASCII letters, so "café" finds "CAFÉ" and "zoë" finds "Zoë". Letters compare by
 * their simple case folding; "%", "_" and the ESCAPE character keep their meaning, NULL
 * gives NULL and a blob never matches, as with SQLite's own LIKE. Returns SQLite's code.
 */
int InstallCaseFoldingLike(sqlite3* connection);
