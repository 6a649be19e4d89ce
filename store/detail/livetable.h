#pragma once
// The name table as the store works on it: a base of entries in order, read where it lies in the
// table file (derivedtable.h) or built in memory from the records, and the changes made since,
// kept beside it, so that no add or delete ever moves or renumbers the base.
//
// Entries carry a virtual slot, not a slot: the base's entries the slots they had when it was
// made, and each add since the next number after every one given before. A delete does not
// renumber anything; it marks its virtual slot dead. Since records only ever close up, the slot of
// a live entry is its virtual slot less the dead ones below it, and the order of virtual slots is
// the order of slots. The adds of an open batch stay unsorted behind the ordered adds, found
// through the tail index, until the batch ends, as they always did in the table.
//
// The memory for adds is one block of the global heap, enlarged as the table was (INF016 when
// that fails); the dead slots are a vector (std::bad_alloc when it cannot grow).
//
// Private to the store.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "store/detail/derivedtable.h"
#include "store/detail/nametable.h"
#include "store/detail/tailindex.h"

class LiveTable {
 public:
  LiveTable() = default;
  ~LiveTable() { Clear(); }
  LiveTable(const LiveTable&) = delete;
  LiveTable& operator=(const LiveTable&) = delete;

  // A base of count entries in memory, slot i as virtual slot i, in order; block holds them and
  // room for more; the table owns it from here on.
  void SetMemoryBase(HGLOBAL block, std::int32_t count);
  // The base is the mapped table file (moved in), with the changes of a delta file.
  void SetMappedBase(MappedTable&& table, TableDelta&& delta);
  // Takes the block for adds. False when memory is refused.
  bool Prepare();
  void Clear();

  bool mapped() const { return mapped_.open(); }

  // Every virtual slot given is live or dead.
  std::int32_t count() const { return vcount_ - static_cast<std::int32_t>(dead_.size()); }
  std::int32_t vcount() const { return vcount_; }

  // The slot of a live virtual slot.
  std::int32_t SlotOf(std::int32_t vslot) const;

  // Walks the live entries in order from the first that matches key or sorts after it. A base
  // entry that does not look sound stops the walk with damaged() set. Needs the adds in order.
  // Locks a block for as long as it lives.
  class BlockLock {
   public:
    explicit BlockLock(HGLOBAL block);
    ~BlockLock();
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    TableEntry* get() const { return at_; }

   private:
    HGLOBAL block_;
    TableEntry* at_;
  };

  class Cursor {
   public:
    Cursor(const LiveTable& table, SearchKey from);
    bool valid() const { return valid_; }
    bool damaged() const { return damaged_; }
    const TableEntry& entry() const { return current_; }  // its recnum is the virtual slot
    void Next();

   private:
    void Settle();
    bool AddLooksSound() const;
    const LiveTable& table_;
    BlockLock baselock_, addlock_;
    std::span<const TableEntry> base_entries_, add_entries_;
    std::size_t base_ = 0, added_ = 0;
    TableEntry current_{};
    bool valid_ = false, damaged_ = false;
    bool fromBase_ = false;
  };

  // The first live entry of key, or nothing; damaged as for Cursor. Needs the adds in order.
  std::optional<TableEntry> Find(SearchKey key, bool* damaged) const;

  // The batch's duplicate test: whether an entry of key is live, the open batch's adds included.
  bool Contains(SearchKey key, bool* damaged) const;

  // Makes room for adds more entries than are live now, when the block of adds is full: false
  // when the block could not be enlarged.
  bool Reserve(std::int32_t adds);
  bool full() const { return addcount_ == addroom_; }
  std::int32_t Enlarged() const;  // the room an enlargement gives, as the table always grew

  // Appends an add of key behind the adds in order, at the next virtual slot. Needs room.
  // index: whether it must be found before the adds are put in order again (a batch goes on);
  // false when the tail index had no memory for it (the adds are then put in order at once).
  bool Append(NameKey key, bool index);
  // Puts the open batch's adds in order among the others.
  void SortAdds();
  // Forgets the adds from virtual slot first on (an undone batch). Needs no dead slot among them.
  void DropAddsFrom(std::int32_t first);

  // Marks the live virtual slots dead (an add's entry leaves the adds). Needs the adds in order;
  // throws std::bad_alloc.
  void Remove(std::span<const std::int32_t> vslots);

  // Every live entry in order, with its slot (not its virtual slot), into out. Needs the adds in
  // order; false when the mapped base turned out damaged.
  bool CopyInOrder(std::vector<TableEntry>& out) const;

  // How many changes the table holds beside its base.
  std::size_t changes() const { return addcount_ + dead_.size(); }
  std::span<const std::int32_t> dead() const { return dead_; }
  // The adds in order (needs no open batch).
  std::span<const TableEntry> adds() const;
  // Whether the base is the one in the file whose header hash is given.
  std::uint64_t basehash() const { return basehash_; }
  void SetBaseHash(std::uint64_t hash) { basehash_ = hash; }

 private:
  bool IsDead(std::int32_t vslot) const;
  std::span<const TableEntry> Base(const TableEntry* block) const;

  MappedTable mapped_;
  HGLOBAL baseblock_ = nullptr;  // the base, when it is in memory
  HGLOBAL addblock_ = nullptr;   // the adds
  std::size_t basecount_ = 0;
  TableDelta delta_;  // a delta file's adds, where they lie, until the block takes them
  std::size_t addcount_ = 0, addsorted_ = 0, addroom_ = 0;
  std::vector<std::int32_t> dead_;  // in order
  std::int32_t vcount_ = 0;
  std::uint64_t basehash_ = 0;
  TailIndex tail_;
};
