#pragma once

// Work that one thread hands to another through a queue of Qt's (a thread's event queue, the thread
// pool) is ordered by the queue's lock, which the thread sanitizer does not see: Qt is not built with it.
// The thread that hands work over calls HandOver() once it has made it, the thread that takes work from
// the queue calls TakeOver() before it touches it, both with the queue as token (the receiving object,
// the pool). That gives the sanitizer the order the queue's lock gives: whatever went into the queue
// before comes before whatever is taken from it after. The token is all the taking thread may read
// before TakeOver(): the work's own captures were written by the other thread. Both do nothing in a
// build without the sanitizer.
void HandOver(const void *queue);
void TakeOver(const void *queue);
