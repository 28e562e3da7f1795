//------------------------------------------------------------------------------
// Temporary files that carry their writer's lock.
//
// A file is written under a temporary name beside its target and then renamed
// or linked into place, so that the target never holds half of it. A writer
// that is killed half way leaves its temporary file behind; the next writer
// removes such leftovers. Several writers may be at work in one folder at
// once (two editors saving one map, a map import beside them), so a leftover
// is told from a file still being written by its lock: each writer holds an
// exclusive flock on its own temporary file from the moment it exists until
// it is in place or removed, and the kernel drops the lock when the writer
// ends, however it ends. A temporary file whose lock can be taken has no
// writer any more.
//
// Used by the game's saves and by the installed commands' first copy of the
// world, which live in separate programs; this is the one home of the rule.
//------------------------------------------------------------------------------
#pragma once

#include <string>

// Makes a new file from pattern, whose last six characters are "XXXXXX"
// (replaced by mkstemp's choice, so pattern then names the file), and locks
// it. Returns the descriptor, open for reading and writing, close-on-exec,
// or -1 with errno set. The lock lasts as long as the descriptor is open:
// keep it open until the file has been renamed or linked into place, or
// unlinked.
int makeLockedTemporary(std::string& pattern);

// Removes from folder the leftovers of writers that are gone: regular files
// named prefix followed by exactly six letters or digits whose lock can be
// taken. Anything else, a file still locked by its writer, a symbolic link,
// a folder, a FIFO, a device, or a file this user cannot open, is left alone.
void removeAbandonedTemporaries(const std::string& folder, const std::string& prefix);

// Whether entry is prefix followed by exactly six letters or digits, the
// names that mkstemp makes from prefix + "XXXXXX".
int isTemporaryName(const std::string& entry, const std::string& prefix);
