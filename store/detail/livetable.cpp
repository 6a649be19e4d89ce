#include "store/detail/livetable.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/kernel/memory.h"

namespace {

constexpr std::int32_t kRoom = 50;  // entries the adds have room for at first, and at least at each enlargement

}  // namespace

LiveTable::BlockLock::BlockLock(HGLOBAL block)
    : block_(block), at_(block ? static_cast<TableEntry*>(GlobalLock(block)) : nullptr) {}

LiveTable::BlockLock::~BlockLock() {
  if (at_) GlobalUnlock(block_);
}

void LiveTable::SetMemoryBase(HGLOBAL block, std::int32_t count) {
  Clear();
  baseblock_ = block;
  basecount_ = static_cast<std::size_t>(count);
  vcount_ = count;
}

void LiveTable::SetMappedBase(MappedTable&& table, TableDelta&& delta) {
  Clear();
  mapped_ = std::move(table);
  basecount_ = mapped_.entries().size();
  basehash_ = mapped_.headerhash();
  vcount_ = delta.vcount > 0 ? delta.vcount : static_cast<std::int32_t>(basecount_);
  dead_ = std::move(delta.dead);
  delta_ = std::move(delta);
}

bool LiveTable::Prepare() {
  // The adds get their block at the first call; the adds a delta file brought come into it.
  if (addblock_) return true;
  const std::size_t room = delta_.added.size() + kRoom;
  addblock_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(room * sizeof(TableEntry)));
  if (!addblock_) return false;
  addroom_ = room;
  if (!delta_.added.empty()) {
    BlockLock adds(addblock_);
    std::memcpy(adds.get(), delta_.added.data(), delta_.added.size_bytes());
  }
  addcount_ = addsorted_ = delta_.added.size();
  delta_ = TableDelta{};
  return true;
}

void LiveTable::Clear() {
  mapped_.Close();
  if (baseblock_) GlobalFree(baseblock_);
  if (addblock_) GlobalFree(addblock_);
  baseblock_ = addblock_ = nullptr;
  basecount_ = addcount_ = addsorted_ = addroom_ = 0;
  dead_.clear();
  delta_ = TableDelta{};
  vcount_ = 0;
  basehash_ = 0;
  tail_.Clear();
}


bool LiveTable::IsDead(std::int32_t vslot) const { return std::binary_search(dead_.begin(), dead_.end(), vslot); }

std::int32_t LiveTable::SlotOf(std::int32_t vslot) const {
  return vslot - static_cast<std::int32_t>(std::lower_bound(dead_.begin(), dead_.end(), vslot) - dead_.begin());
}

// The base's entries, wherever they lie; the block of a base in memory is locked by the caller.
std::span<const TableEntry> LiveTable::Base(const TableEntry* block) const {
  if (mapped_.open()) return mapped_.entries();
  return {block, basecount_};
}

LiveTable::Cursor::Cursor(const LiveTable& table, SearchKey from)
    : table_(table), baselock_(table.baseblock_), addlock_(table.addblock_) {
  base_entries_ = table.Base(baselock_.get());
  // A reader answers from a delta file's adds where they were read; a writer's are in the block.
  if (table.addblock_) add_entries_ = {addlock_.get(), table.addsorted_};
  else add_entries_ = table.delta_.added;
  std::size_t at = 0;
  if (!CheckedFindStart(base_entries_, from, table.vcount_, table.mapped_.open() ? &table.mapped_ : nullptr, &at)) {
    damaged_ = true;
    return;
  }
  base_ = at;
  added_ = FindStart(add_entries_, from);
  Settle();
}

void LiveTable::Cursor::Settle() {
  // The base's next live entry: dead ones are passed over, and each is checked on the way.
  while (base_ < base_entries_.size()) {
    if (!EntryLooksSound(base_entries_, base_, table_.vcount_, table_.mapped_.open() ? &table_.mapped_ : nullptr)) {
      damaged_ = true;
      valid_ = false;
      return;
    }
    if (!table_.IsDead(base_entries_[base_].recnum)) break;
    ++base_;
  }
  // The next add is checked as a base entry is: a delta file's are only read, never checked whole.
  if (added_ < add_entries_.size() && !AddLooksSound()) {
    damaged_ = true;
    valid_ = false;
    return;
  }
  const bool haveBase = base_ < base_entries_.size();
  const bool haveAdd = added_ < add_entries_.size();
  valid_ = haveBase || haveAdd;
  if (!valid_) return;
  fromBase_ = haveBase && (!haveAdd || EntryBefore(base_entries_[base_], add_entries_[added_]));
  current_ = fromBase_ ? base_entries_[base_] : add_entries_[added_];
}

bool LiveTable::Cursor::AddLooksSound() const {
  const TableEntry& entry = add_entries_[added_];
  if (entry.key == 0 || entry.recnum < static_cast<std::int32_t>(table_.basecount_) || entry.recnum >= table_.vcount_) return false;
  if (added_ > 0 && !EntryBefore(add_entries_[added_ - 1], entry)) return false;
  return !table_.IsDead(entry.recnum);
}

void LiveTable::Cursor::Next() {
  if (!valid_) return;
  if (fromBase_) ++base_;
  else ++added_;
  Settle();
}

std::optional<TableEntry> LiveTable::Find(SearchKey key, bool* damaged) const {
  Cursor cursor(*this, key);
  *damaged = cursor.damaged();
  if (!cursor.valid() || !Matches(cursor.entry(), key)) return std::nullopt;
  return cursor.entry();
}

bool LiveTable::Contains(SearchKey key, bool* damaged) const {
  if (Find(key, damaged)) return true;
  if (*damaged || key.longer || addsorted_ == addcount_) return false;
  BlockLock adds(addblock_);
  return tail_.Contains(adds.get(), key.prefix);
}

std::int32_t LiveTable::Enlarged() const { return std::max(kRoom, count() / 8); }

bool LiveTable::Reserve(std::int32_t adds) {
  if (!Prepare()) return false;
  const std::size_t wanted = addcount_ + static_cast<std::size_t>(std::max(adds, 0));
  if (wanted <= addroom_) return true;
  HGLOBAL grown = GlobalReAlloc(addblock_, static_cast<DWORD>(wanted * sizeof(TableEntry)), GMEM_MOVEABLE);
  if (!grown) return false;
  addblock_ = grown;
  addroom_ = wanted;
  return true;
}

bool LiveTable::Append(NameKey key, bool index) {
  BlockLock adds(addblock_);
  adds.get()[addcount_] = TableEntry{key, vcount_++, 0};
  ++addcount_;
  if (index && tail_.Insert(adds.get(), static_cast<std::uint32_t>(addcount_ - 1))) return true;
  tail_.Clear();
  return false;
}

void LiveTable::SortAdds() {
  if (addsorted_ == addcount_) return;
  BlockLock adds(addblock_);
  MergeTail({adds.get(), addcount_}, addsorted_);
  addsorted_ = addcount_;
  tail_.Clear();
}

void LiveTable::DropAddsFrom(std::int32_t first) {
  BlockLock adds(addblock_);
  TableEntry* begin = adds.get();
  TableEntry* end = std::remove_if(begin, begin + addcount_, [first](const TableEntry& entry) { return entry.recnum >= first; });
  // The batch's adds are the unordered tail, or were merged in order: what stays is in order.
  addcount_ = addsorted_ = static_cast<std::size_t>(end - begin);
  tail_.Clear();
  vcount_ = first;
}

void LiveTable::Remove(std::span<const std::int32_t> vslots) {
  std::vector<std::int32_t> gone(vslots.begin(), vslots.end());
  std::sort(gone.begin(), gone.end());
  std::vector<std::int32_t> merged;
  merged.reserve(dead_.size() + gone.size());
  std::merge(dead_.begin(), dead_.end(), gone.begin(), gone.end(), std::back_inserter(merged));
  dead_.swap(merged);
  // An add that goes leaves the adds altogether; its virtual slot stays dead for the slots above it.
  const std::int32_t firstAdd = static_cast<std::int32_t>(basecount_);
  if (gone.back() >= firstAdd && addblock_) {
    BlockLock adds(addblock_);
    TableEntry* begin = adds.get();
    TableEntry* end = std::remove_if(begin, begin + addcount_, [&gone, firstAdd](const TableEntry& entry) {
      return entry.recnum >= firstAdd && std::binary_search(gone.begin(), gone.end(), entry.recnum);
    });
    addcount_ = addsorted_ = static_cast<std::size_t>(end - begin);
  }
}

bool LiveTable::CopyInOrder(std::vector<TableEntry>& out) const {
  out.clear();
  out.reserve(static_cast<std::size_t>(count()));
  Cursor cursor(*this, SearchKey{});
  for (; cursor.valid(); cursor.Next()) {
    TableEntry entry = cursor.entry();
    entry.recnum = SlotOf(entry.recnum);
    out.push_back(entry);
  }
  return !cursor.damaged() && out.size() == static_cast<std::size_t>(count());
}

std::span<const TableEntry> LiveTable::adds() const {
  // Only read while no batch is open, with the block unlocked: a copy of its address is enough,
  // since nothing moves the block between the calls that use it.
  if (!addblock_) return delta_.added;
  auto* at = static_cast<const TableEntry*>(GlobalLock(addblock_));
  GlobalUnlock(addblock_);
  return {at, addcount_};
}
