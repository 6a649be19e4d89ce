// A Catalogue is its core (catalogue_core.h), kept out of sight of its callers.

#include "store/catalogue.h"

#include "store/catalogue_core.h"

Catalogue::Catalogue() : core_(std::make_unique<CatalogueCore>()) {}
Catalogue::~Catalogue() = default;

StoreStatus Catalogue::Open(std::string_view homedir, FcpAccess access) { return core_->Open(homedir, access); }
void Catalogue::Close() { core_->Close(); }
bool Catalogue::isopen() const { return core_->isopen(); }
void Catalogue::SetLockWait(int milliseconds) { core_->SetLockWait(milliseconds); }
int Catalogue::lockwait() const { return core_->lockwait(); }
StoreStatus Catalogue::Hold(FcpAccess access) { return core_->Hold(access); }
void Catalogue::Release() { core_->Release(); }
StoreStatus Catalogue::KeepReadersOut() { return core_->KeepReadersOut(); }
void Catalogue::LetReadersIn() { core_->LetReadersIn(); }
StoreStatus Catalogue::Refresh() { return core_->Refresh(); }
std::int32_t Catalogue::count() const { return core_->count(); }
StoreAnswer<Lookup> Catalogue::Get(recform* rec) { return core_->Get(rec); }
StoreAnswer<int> Catalogue::List(const char* start, tabform* out, int count) { return core_->List(start, out, count); }
StoreAnswer<Changed> Catalogue::Change(const recform& rec) { return core_->Change(rec); }
StoreAnswer<Changed> Catalogue::Delete(const char* picid) { return core_->Delete(picid); }
StoreStatus Catalogue::DeleteMany(std::span<const std::string_view> names, std::vector<int>* results) {
  return core_->DeleteMany(names, results);
}
StoreAnswer<Resequenced> Catalogue::Resequence() { return core_->Resequence(); }
