#include "store/detail/journal.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/kernel/fileio.h"
#include "store/detail/blockbuffer.h"
#include "store/detail/blocksize.h"
#include "store/detail/filehandle.h"
#include "store/detail/slotio.h"
#include "store/store_status.h"

namespace {

constexpr char kMagic[8] = {'T', 'A', 'V', 'J', 'N', 'L', '1', '\0'};
constexpr std::int64_t kHeaderBytes = 128;  // the after-image of a close-up follows the header
constexpr std::int64_t kGoneBytes = 4 + 30;  // DeleteMany: a deleted record's slot, then the record

void PutInt32(char* bytes, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return static_cast<std::int32_t>(value);
}

#pragma pack(push, 1)
struct JournalHeader {
  char magic[8];
  std::uint32_t kind;
  std::int32_t oldcount;
  std::int32_t newcount;
  std::int32_t firstslot;
  std::int32_t records;
  char removed[30];  // CloseUp: the record that goes; DeleteMany: the number of deleted records
                     // behind the after-image (4 bytes, little-endian), then zeros
  char unused[2];
  std::uint64_t payloadhash;
  std::uint64_t headerhash;  // of every byte before it
};
#pragma pack(pop)
static_assert(sizeof(JournalHeader) <= kHeaderBytes);

std::string InFolder(const std::string& homedir, const char* name) { return homedir + "\\" + name; }

std::uint64_t HeaderHash(const JournalHeader& header) {
  return XXH3_64bits(&header, offsetof(JournalHeader, headerhash));
}

JournalHeader HeaderOf(const JournalIntent& intent) {
  JournalHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.kind = static_cast<std::uint32_t>(intent.kind);
  header.oldcount = intent.oldcount;
  header.newcount = intent.newcount;
  header.firstslot = intent.firstslot;
  header.records = intent.records;
  if (intent.kind == JournalKind::DeleteMany) {
    PutInt32(header.removed, intent.removedcount);
  } else {
    std::memcpy(header.removed, intent.removed, sizeof header.removed);
  }
  header.payloadhash = intent.payloadhash;
  header.headerhash = HeaderHash(header);
  return header;
}

bool WriteAt(HFILE file, std::int64_t position, const void* bytes, std::int64_t size) {
  return _llseek64(file, position, 0) == position &&
         _lwrite(file, bytes, static_cast<UINT>(size)) == static_cast<UINT>(size);
}

bool ReadAt(HFILE file, std::int64_t position, void* bytes, std::int64_t size) {
  return _llseek64(file, position, 0) == position &&
         _lread(file, bytes, static_cast<UINT>(size)) == static_cast<UINT>(size);
}

// The checksum of bytes bytes of file from position on; false when they cannot all be read.
bool HashBytes(HFILE file, std::int64_t position, std::int64_t bytes, std::uint64_t* hash) {
  XXH3_state_t* state = XXH3_createState();
  if (!state) return false;
  XXH3_64bits_reset(state);
  const std::int64_t block = std::max<std::int64_t>(1, std::min<std::int64_t>(StoreBlockRecords() * kRecordBytes, bytes));
  BlockBuffer buffer(block);
  bool ok = buffer.ok();
  for (std::int64_t done = 0; ok && done < bytes;) {
    const std::int64_t now = std::min(block, bytes - done);
    ok = ReadAt(file, position + done, buffer.data(), now);
    if (ok) XXH3_64bits_update(state, buffer.data(), static_cast<std::size_t>(now));
    done += now;
  }
  *hash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  return ok;
}

// The checksum of records records of file from position on; false when they cannot all be read.
bool HashRecords(HFILE file, std::int64_t position, std::int32_t records, std::uint64_t* hash) {
  return HashBytes(file, position, std::int64_t{records} * kRecordBytes, hash);
}

// The bytes behind a journal's header: the after-image, and for a delete of many records the
// deleted records with their slots.
std::int64_t PayloadBytes(const JournalIntent& intent) {
  std::int64_t bytes = std::int64_t{intent.records} * kRecordBytes;
  if (intent.kind == JournalKind::DeleteMany) bytes += std::int64_t{intent.removedcount} * kGoneBytes;
  return bytes;
}

// Copies records records from position `from` of source to slot `to` on of data, in blocks.
UINT CopyRecords(HFILE source, std::int64_t from, HFILE data, std::int64_t to, std::int32_t records) {
  const std::int32_t block = std::max(1, std::min(StoreBlockRecords(), records));
  BlockBuffer buffer(std::int64_t{block} * kRecordBytes);
  if (!buffer.ok()) return kMsgAllocate;
  for (std::int32_t done = 0; done < records;) {
    const std::int32_t now = std::min(block, records - done);
    if (!ReadAt(source, from + done * kRecordBytes, buffer.data(), now * kRecordBytes)) return kMsgReadData;
    if (!WriteSlots(data, to + done, buffer.data(), now)) return kMsgWriteData;
    done += now;
  }
  return 0;
}

// A new journal file, or an empty handle with the message to show.
FileHandle CreateJournal(const std::string& homedir, UINT* failed) {
  const std::string path = JournalPath(homedir);
  FileHandle journal(_lcreatnew(path.c_str()));
  *failed = journal ? 0u : (errno == EEXIST ? UINT{kMsgReopenData} : UINT{kMsgWriteData});
  return journal;
}

// Writes header at the start of journal and makes the journal and its name durable; on failure
// the journal is removed again.
UINT Commit(const std::string& homedir, FileHandle& journal, const JournalHeader& header) {
  UINT failed = 0;
  if (!WriteAt(journal.get(), 0, &header, sizeof header) || _lcommit(journal.get()) != 0) failed = kMsgWriteData;
  const std::string path = JournalPath(homedir);
  const std::string folder = homedir.empty() ? std::string("\\") : homedir;
  if (!failed && _lcommitfolder(folder.c_str()) != 0) failed = kMsgWriteData;
  if (failed) {
    journal.Close();
    _lunlink(path.c_str());
  }
  return failed;
}

// Puts back the old contents of a delete of many records: the after-image's records in their
// order, with each deleted record in its own slot between them.
UINT UndoDeleteMany(HFILE journal, HFILE data, const JournalIntent& intent) {
  const std::int64_t goneAt = kHeaderBytes + std::int64_t{intent.records} * kRecordBytes;
  BlockBuffer gone(std::max<std::int64_t>(1, std::int64_t{intent.removedcount} * kGoneBytes));
  if (!gone.ok()) return kMsgAllocate;
  if (!ReadAt(journal, goneAt, gone.data(), std::int64_t{intent.removedcount} * kGoneBytes)) return kMsgReadData;
  std::int32_t slot = intent.firstslot;  // the next slot to put back
  std::int64_t image = 0;                // the next record of the after-image to take
  for (std::int32_t i = 0; i <= intent.removedcount; ++i) {
    const char* entry = gone.data() + i * kGoneBytes;
    const std::int32_t until = i < intent.removedcount ? GetInt32(entry) : intent.firstslot + intent.records;
    if (until < slot || until > intent.firstslot + intent.records) return kMsgReadData;
    const std::int32_t run = until - slot;
    if (image + run > intent.records) return kMsgReadData;
    if (UINT failed = CopyRecords(journal, kHeaderBytes + image * kRecordBytes, data, slot, run)) return failed;
    image += run;
    slot = until;
    if (i < intent.removedcount) {
      if (!WriteSlots(data, slot, entry + 4, 1)) return kMsgWriteData;
      ++slot;
    }
  }
  return 0;
}

// Ends the writing of a journal whose payload went through state: its checksum goes into intent,
// and the journal is committed, or removed when failed is a message.
UINT Finish(const std::string& homedir, FileHandle& journal, XXH3_state_t* state, JournalIntent& intent,
            UINT failed) {
  if (state) {
    intent.payloadhash = XXH3_64bits_digest(state);
    XXH3_freeState(state);
  }
  if (failed) {
    journal.Close();
    _lunlink(JournalPath(homedir).c_str());
    return failed;
  }
  return Commit(homedir, journal, HeaderOf(intent));
}

}  // namespace

std::string JournalPath(const std::string& homedir) { return InFolder(homedir, "compfile.jnl"); }
std::string WorkFilePath(const std::string& homedir) { return InFolder(homedir, "compfile.tmp"); }

UINT WriteCloseUpJournal(const std::string& homedir, HFILE data, JournalIntent& intent) {
  intent.kind = JournalKind::CloseUp;
  UINT failed = 0;
  FileHandle journal = CreateJournal(homedir, &failed);
  if (!journal) return failed;

  // The after-image goes behind the header, its checksum computed on the way.
  XXH3_state_t* state = XXH3_createState();
  const std::int32_t block = std::max(1, std::min(StoreBlockRecords(), intent.records));
  BlockBuffer buffer(std::int64_t{block} * kRecordBytes);
  if (!state || !buffer.ok()) failed = kMsgAllocate;
  if (state) XXH3_64bits_reset(state);
  for (std::int32_t done = 0; !failed && done < intent.records;) {
    const std::int32_t now = std::min(block, intent.records - done);
    if (!ReadSlots(data, std::int64_t{intent.firstslot} + 1 + done, buffer.data(), now)) {
      failed = kMsgReadData;
    } else if (!WriteAt(journal.get(), kHeaderBytes + done * kRecordBytes, buffer.data(), now * kRecordBytes)) {
      failed = kMsgWriteData;
    } else {
      XXH3_64bits_update(state, buffer.data(), static_cast<std::size_t>(now * kRecordBytes));
    }
    done += now;
  }
  return Finish(homedir, journal, state, intent, failed);
}

UINT WriteDeleteManyJournal(const std::string& homedir, HFILE data, const DeletePlan& plan, JournalIntent& intent) {
  intent = JournalIntent{};
  intent.kind = JournalKind::DeleteMany;
  intent.oldcount = plan.oldcount;
  intent.newcount = plan.newcount;
  intent.firstslot = plan.firstslot;
  intent.records = plan.records;
  const auto inRange = std::upper_bound(plan.removed.begin(), plan.removed.end(), plan.lastslot());
  intent.removedcount = static_cast<std::int32_t>(inRange - plan.removed.begin());

  UINT failed = 0;
  FileHandle journal = CreateJournal(homedir, &failed);
  if (!journal) return failed;

  // One pass over the old records from the first gap on: the ones that stay go into the
  // after-image in their order, the deleted ones (those within its range) aside with their slots,
  // and the last records, which the slots behind the new count may be left holding, aside too.
  const std::int32_t block = std::max(1, StoreBlockRecords());
  const std::int32_t tailrecords = plan.oldcount - plan.newcount;
  BlockBuffer in(std::int64_t{block} * kRecordBytes), out(std::int64_t{block} * kRecordBytes);
  BlockBuffer gone(std::max<std::int64_t>(1, std::int64_t{intent.removedcount} * kGoneBytes));
  BlockBuffer tail(std::int64_t{tailrecords} * kRecordBytes);
  XXH3_state_t* state = XXH3_createState();
  if (!state || !in.ok() || !out.ok() || !gone.ok() || !tail.ok()) failed = kMsgAllocate;
  if (state) XXH3_64bits_reset(state);
  std::int64_t imaged = 0;  // records in the journal's after-image so far
  std::int32_t held = 0;    // records waiting in out
  auto writeOut = [&] {
    if (held == 0 || failed) return;
    if (!WriteAt(journal.get(), kHeaderBytes + imaged * kRecordBytes, out.data(), std::int64_t{held} * kRecordBytes)) {
      failed = kMsgWriteData;
      return;
    }
    XXH3_64bits_update(state, out.data(), static_cast<std::size_t>(held * kRecordBytes));
    imaged += held;
    held = 0;
  };
  // Takes count records in a row into the after-image, a block at a time.
  auto take = [&](const char* records, std::int32_t count) {
    while (count > 0 && !failed) {
      const std::int32_t now = std::min(count, block - held);
      std::memcpy(out.data() + held * kRecordBytes, records, static_cast<std::size_t>(now * kRecordBytes));
      held += now;
      records += now * kRecordBytes;
      count -= now;
      if (held == block) writeOut();
    }
  };
  const std::int32_t counted = plan.newcount - plan.firstslot;  // after-image records below the new count
  std::size_t next = 0;                                          // the next deleted slot
  std::int32_t kept = 0;
  for (std::int32_t from = plan.firstslot; !failed && from < plan.oldcount;) {
    const std::int32_t now = std::min(block, plan.oldcount - from);
    if (!ReadSlots(data, from, in.data(), now)) {
      failed = kMsgReadData;
      break;
    }
    // The block's slots that lie behind the new count, and then its runs between deleted slots.
    for (std::int32_t slot = std::max(from, plan.newcount); slot < from + now; ++slot) {
      std::memcpy(tail.data() + (slot - plan.newcount) * kRecordBytes, in.data() + (slot - from) * kRecordBytes, kRecordBytes);
    }
    for (std::int32_t slot = from; slot < from + now && !failed;) {
      const char* record = in.data() + (slot - from) * kRecordBytes;
      if (next < plan.removed.size() && plan.removed[next] == slot) {
        if (next < static_cast<std::size_t>(intent.removedcount)) {
          char* entry = gone.data() + next * kGoneBytes;
          PutInt32(entry, slot);
          std::memcpy(entry + 4, record, kRecordBytes);
        }
        ++next;
        ++slot;
        continue;
      }
      const std::int32_t runEnd = next < plan.removed.size() ? std::min(plan.removed[next], from + now) : from + now;
      const std::int32_t run = std::min(runEnd - slot, counted - kept);
      take(record, run);
      kept += run;
      slot = run > 0 ? slot + run : runEnd;
    }
    from += now;
  }
  for (std::size_t i = 0; !failed && i < plan.stale.size(); ++i) {
    take(tail.data() + (plan.stale[i] - plan.newcount) * kRecordBytes, 1);
  }
  writeOut();
  if (!failed && imaged != intent.records) failed = kMsgReadData;
  const std::int64_t goneBytes = std::int64_t{intent.removedcount} * kGoneBytes;
  if (!failed && goneBytes > 0) {
    if (!WriteAt(journal.get(), kHeaderBytes + imaged * kRecordBytes, gone.data(), goneBytes)) {
      failed = kMsgWriteData;
    } else {
      XXH3_64bits_update(state, gone.data(), static_cast<std::size_t>(goneBytes));
    }
  }
  return Finish(homedir, journal, state, intent, failed);
}

UINT WriteResequenceJournal(const std::string& homedir, HFILE work, JournalIntent& intent) {
  intent.kind = JournalKind::Resequence;
  if (!HashRecords(work, 0, intent.records, &intent.payloadhash)) return kMsgReadData;
  UINT failed = 0;
  FileHandle journal = CreateJournal(homedir, &failed);
  if (!journal) return failed;
  return Commit(homedir, journal, HeaderOf(intent));
}

JournalState FindJournal(const std::string& homedir, bool removeVoid, JournalIntent* intent, StoreStatus* failure) {
  const std::string path = JournalPath(homedir);
  FileHandle journal(_lopenregular(path.c_str(), OF_READ));
  if (!journal) {
    if (errno == ENOENT) return JournalState::None;
    *failure = StoreStatus::Text(WorkFileRefusedText(path, errno), errno);
    return JournalState::Refused;
  }
  // A journal that cannot be read is not taken for a void one: its change may have begun.
  JournalHeader header{};
  const UINT got = _llseek(journal.get(), 0, 0) == 0 ? _lread(journal.get(), &header, sizeof header)
                                                     : static_cast<UINT>(HFILE_ERROR);
  if (got == static_cast<UINT>(HFILE_ERROR)) {
    *failure = StoreStatus::Numbered(kMsgReadData);
    return JournalState::Refused;
  }
  bool whole = got == sizeof header && std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 &&
               header.headerhash == HeaderHash(header) && header.kind >= 1 && header.kind <= 3 &&
               header.records >= 0 && header.firstslot >= 0 && header.oldcount >= 0 && header.newcount >= 0;
  JournalIntent found;
  if (whole) {
    found.kind = static_cast<JournalKind>(header.kind);
    found.oldcount = header.oldcount;
    found.newcount = header.newcount;
    found.firstslot = header.firstslot;
    found.records = header.records;
    if (found.kind == JournalKind::DeleteMany) {
      found.removedcount = GetInt32(header.removed);
      whole = found.removedcount >= 0 && found.removedcount <= found.records;
    } else {
      std::memcpy(found.removed, header.removed, sizeof header.removed);
    }
    found.payloadhash = header.payloadhash;
  }
  if (whole && found.kind != JournalKind::Resequence) {
    // A close-up's after-image must be whole as well. Only a journal that can be read to its end
    // tells a cut one from a whole one.
    FileFacts facts;
    if (_lfactsof(journal.get(), &facts) != 0) {
      *failure = StoreStatus::Numbered(kMsgReadData);
      return JournalState::Refused;
    }
    std::uint64_t hash = 0;
    whole = facts.size >= kHeaderBytes + PayloadBytes(found);
    if (whole && !HashBytes(journal.get(), kHeaderBytes, PayloadBytes(found), &hash)) {
      *failure = StoreStatus::Numbered(kMsgReadData);
      return JournalState::Refused;
    }
    whole = whole && hash == header.payloadhash;
  }
  if (!whole) {
    // Only a journal made whole and flushed before the change began counts; anything less means
    // that the change never touched the data file.
    journal.Close();
    if (removeVoid) _lunlink(path.c_str());
    return JournalState::None;
  }
  *intent = found;
  return JournalState::Pending;
}

UINT ApplyJournal(const std::string& homedir, HFILE data, const JournalIntent& intent) {
  UINT failed = 0;
  if (intent.kind == JournalKind::Resequence) {
    // The work file must still be the one the journal names: another one would put other records
    // in the data file.
    FileHandle work(_lopenregular(WorkFilePath(homedir).c_str(), OF_READ));
    std::uint64_t hash = 0;
    if (!work || !HashRecords(work.get(), 0, intent.records, &hash) || hash != intent.payloadhash) return kMsgReadData;
    failed = CopyRecords(work.get(), 0, data, intent.firstslot, intent.records);
  } else {
    FileHandle journal(_lopenregular(JournalPath(homedir).c_str(), OF_READ));
    if (!journal) return kMsgReadData;
    failed = CopyRecords(journal.get(), kHeaderBytes, data, intent.firstslot, intent.records);
  }
  if (failed) return failed;
  return _lcommit(data) == 0 ? 0u : UINT{kMsgWriteData};
}

UINT SettleJournal(const std::string& homedir, HFILE data, HFILE index, const JournalIntent& intent) {
  const std::int64_t first = intent.firstslot;
  if (intent.kind == JournalKind::Resequence) return ApplyJournal(homedir, data, intent);

  FileHandle journal(_lopenregular(JournalPath(homedir).c_str(), OF_READ));
  if (!journal) return kMsgReadData;
  unsigned char bytes[4];
  if (!ReadAt(index, 0, bytes, sizeof bytes)) return kMsgReadIndex;
  const std::int32_t count = static_cast<std::int32_t>(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                                       std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24);
  UINT failed = 0;
  if (count == intent.newcount) {
    // The smaller count reached the disk: the delete is finished, its after-image written again.
    return ApplyJournal(homedir, data, intent);
  } else if (count == intent.oldcount && intent.kind == JournalKind::DeleteMany) {
    failed = UndoDeleteMany(journal.get(), data, intent);
  } else if (count == intent.oldcount) {
    // It did not: the delete is undone. The old contents are the record that went, then the
    // after-image one slot further on.
    if (!WriteSlots(data, first, intent.removed, 1)) return kMsgWriteData;
    failed = CopyRecords(journal.get(), kHeaderBytes, data, first + 1, intent.records - 1);
  } else {
    return kMsgReadIndex;  // a count the journal does not know: nothing is touched
  }
  if (failed) return failed;
  return _lcommit(data) == 0 ? 0u : UINT{kMsgWriteData};
}

UINT ClearJournal(const std::string& homedir) {
  const std::string path = JournalPath(homedir);
  FileHandle journal(_lopenregular(path.c_str(), OF_READWRITE));
  if (!journal) return errno == ENOENT ? 0u : UINT{kMsgWriteData};
  const JournalHeader zero{};
  if (!WriteAt(journal.get(), 0, &zero, sizeof zero) || _lcommit(journal.get()) != 0) return kMsgWriteData;
  journal.Close();
  _lunlink(path.c_str());  // a void journal left behind is removed at the next opening
  return 0;
}
