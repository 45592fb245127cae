// KeyValueStore: the device's persistent store of named integers.
// Guarantees: GetInt returns the stored value or the caller's default; SetInt is written through at
// once (a crash right after it loses nothing); SetInts writes several values as one: after a crash
// either all of them or none are stored; Flush also makes it durable against power loss.
// Backends: MemoryKeyValueStore here for tests; the SQLite file store lives in platform/.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace sr {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  struct Entry {
    std::string_view key;
    int value;
  };
  // All of the entries, or none should the process die on the way (a purchase takes the cash and
  // grants the level together). Later entries win over earlier ones with the same key.
  virtual void SetInts(std::initializer_list<Entry> entries) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void Flush() = 0;
};

class MemoryKeyValueStore final : public KeyValueStore {
 public:
  int GetInt(std::string_view key, int defaultValue = 0) const override {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
  }
  void SetInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
  void SetInts(std::initializer_list<Entry> entries) override {
    for (const Entry& e : entries) SetInt(e.key, e.value);
  }
  bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
  void DeleteKey(std::string_view key) override {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }
  void Flush() override { ++flushCount_; }
  int flushCount() const { return flushCount_; }

 private:
  std::map<std::string, int, std::less<>> values_;
  int flushCount_ = 0;
};

}  // namespace sr
