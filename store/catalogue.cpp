// A Catalogue is its core (catalogue_core.h), kept out of sight of its callers.

#include "store/catalogue.h"

#include "platform/kernel/hostfiles.h"
#include "store/detail/catalogue_core.h"

// Puts files in use for this scope and remembers the table it replaces, so nested scopes must end
// in reverse order. A null files changes nothing, here or in the destructor.
UsingHostFiles::UsingHostFiles(HostFiles* files) : files_(files) {
  if (!files_) return;
  before_ = &CurrentHostFiles();
  SetHostFiles(files_);
}

UsingHostFiles::~UsingHostFiles() {
  // When the table before was the POSIX one, nullptr is passed instead of its address.
  if (files_) SetHostFiles(before_ == &PosixHostFiles() ? nullptr : before_);
}

Catalogue::Catalogue(HostFiles* files) : files_(files), core_(std::make_unique<CatalogueCore>()) {}

Catalogue::~Catalogue() {
  const UsingHostFiles using_files(files_);
  // Destroyed here, not by the member's own destructor, which would run after using_files had
  // gone: file calls made while the core closes would then miss files_.
  core_.reset();
}

StoreStatus Catalogue::Open(std::string_view homedir, FcpAccess access) {
  // The guard lives until the core has returned, so files_ serves the whole call and the earlier
  // table is back before the caller goes on.
  const UsingHostFiles using_files(files_);
  return core_->Open(homedir, access);
}

void Catalogue::Close() {
  const UsingHostFiles using_files(files_);
  core_->Close();
}

bool Catalogue::isopen() const { return core_->isopen(); }
void Catalogue::SetLockWait(int milliseconds) { core_->SetLockWait(milliseconds); }
int Catalogue::lockwait() const { return core_->lockwait(); }
StoreStatus Catalogue::Hold(FcpAccess access) {
  const UsingHostFiles using_files(files_);
  return core_->Hold(access);
}

void Catalogue::Release() {
  const UsingHostFiles using_files(files_);
  core_->Release();
}

StoreStatus Catalogue::KeepReadersOut() {
  const UsingHostFiles using_files(files_);
  return core_->KeepReadersOut();
}

void Catalogue::LetReadersIn() {
  const UsingHostFiles using_files(files_);
  core_->LetReadersIn();
}

StoreStatus Catalogue::Refresh() {
  const UsingHostFiles using_files(files_);
  return core_->Refresh();
}

// Forwards without a switch, like isopen and lockwait: a file call made under it would go through
// the table in use, not files_.
std::int32_t Catalogue::count() const { return core_->count(); }
StoreAnswer<Lookup> Catalogue::Get(recform* rec) {
  const UsingHostFiles using_files(files_);
  return core_->Get(rec);
}

StoreAnswer<int> Catalogue::List(const char* start, tabform* out, int count) {
  const UsingHostFiles using_files(files_);
  return core_->List(start, out, count);
}

StoreAnswer<Changed> Catalogue::Change(const recform& rec) {
  const UsingHostFiles using_files(files_);
  return core_->Change(rec);
}

StoreAnswer<Changed> Catalogue::Delete(const char* picid) {
  const UsingHostFiles using_files(files_);
  return core_->Delete(picid);
}

StoreStatus Catalogue::DeleteMany(std::span<const std::string_view> names, std::vector<int>* results) {
  const UsingHostFiles using_files(files_);
  return core_->DeleteMany(names, results);
}

StoreAnswer<Resequenced> Catalogue::Resequence() {
  const UsingHostFiles using_files(files_);
  return core_->Resequence();
}
