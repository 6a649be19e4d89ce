/*
 * Turns one catalogued entry into one line of the report. The name comes from ShownName, the
 * extension and date from the entry or, for an 8.3 name, from a fresh read of the stored record,
 * and the fingerprint decides whether size and hash follow.
 */
#include "cli/entry_record.h"

#include <string>
#include <vector>

#include "cli/names.h"
#include "platform/kernel/lstr.h"
#include "shell/TAVROLIN.h"
#include "store/catalogue.h"

bool WriteEntryRecord(const fullcat::Entry& entry, Output& io) {
  const std::string name = ShownName(entry);
  std::string ext = entry.extension, date = entry.date;
  if (!entry.full && !entry.further) {
    // The record itself, so that a damaged one shows exactly what it holds and nothing past a
    // field's width.
    recform record{};
    // The shown name is the key of the lookup, so it has to be in picid before Get runs.
    lstrcpyn(record.picid, name.c_str());
    const StoreAnswer<Lookup> got = ProgramCatalogue().Get(&record);
    ShowStatus(hwnd, got.status);
    // Nothing has been written yet, so a failed lookup leaves no partial line in the report.
    if (got.result != Lookup::Found) return false;
    ext = StoredField(record.ext, sizeof record.ext);
    date = StoredField(record.date, sizeof record.date);
  }
  if (!entry.fingerprint) {
    io.report.Write({Field::Text("name", name), Field::Text("ext", ext), Field::Date("date", date)});
    return true;
  }
  const std::string hash = entry.fingerprint->hash.Hex();
  std::vector<Field> fields{Field::Text("name", name), Field::Text("ext", ext), Field::Date("date", date),
                            Field::Number("size", static_cast<long long>(entry.fingerprint->size)),
                            Field::Text("hash", hash)};
  if (!entry.picture.taken.empty()) fields.push_back(Field::JsonText("taken", entry.picture.taken));
  io.report.Write(fields);
  return true;
}
