/*
 * Keeps a mutex-guarded list of file keys, each under its own ticket, which contains() scans in
 * full.
 */
#include "system/file_registry.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace calloscn::file_registry {

namespace {

struct Entry {
  int ticket;
  FileKey key;
};

std::mutex gMutex;
std::vector<Entry> gEntries;
int gNextTicket = 1;

}  // namespace

int add(FileKey key) {
  std::lock_guard lock(gMutex);
  int ticket = gNextTicket++;
  // Equal keys are kept apart: if tickets 1 and 2 share a key, remove(1) leaves contains() true
  // until remove(2).
  gEntries.push_back({ticket, std::move(key)});
  return ticket;
}

void remove(int ticket) {
  std::lock_guard lock(gMutex);
  // An unknown ticket erases nothing.
  std::erase_if(gEntries, [ticket](const Entry& e) { return e.ticket == ticket; });
}

bool contains(const FileKey& key) {
  std::lock_guard lock(gMutex);
  return std::any_of(gEntries.begin(), gEntries.end(), [&key](const Entry& e) {
    return e.key.device == key.device && e.key.inode == key.inode && e.key.name == key.name;
  });
}

}  // namespace calloscn::file_registry
