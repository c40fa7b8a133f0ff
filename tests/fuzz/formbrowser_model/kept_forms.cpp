/*
 * Serves inputs that share one bed and one browser, instead of a new pair for each: it notes how
 * things stand before the first input, puts them back after each one, and can name what did not
 * come back. Started keeps copies of what Reset has to restore, and takes a digest of the state in
 * named parts. Leftover takes a new digest and compares it with that one, part by part. The order
 * matters: Started once everything that is to stay has been made, then for each input the run,
 * Reset, and Leftover if wanted.
 */
#include "tests/fuzz/formbrowser_model/kept_forms.h"

#include <cstring>
#include <type_traits>

#include "formbrowser/browser.h"
#include "formbrowser/browsing/browsing_state.h"
#include "formbrowser/dialogs/status_popup.h"
#include "formbrowser/events/event_state.h"
#include "formbrowser/imports/import.h"

namespace qyx::test {
namespace {

// The state is compared as bytes: what a part holds, written out in a fixed order.
class Writer {
 public:
  // Pointers go in as addresses, so what they point to is compared only where it is written out as
  // well. A string_view fits here too, but the non-template overload below is preferred for it,
  // and writes its characters.
  template <typename T>
    requires std::is_trivially_copyable_v<T>
  Writer& operator<<(const T& value) {
    text_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  // The count goes first, so that neighbouring lists cannot run together: {1, 2} and {3} give 2 1
  // 2 1 3, while {1} and {2, 3} give 1 1 2 2 3.
  template <typename T>
  Writer& operator<<(const std::vector<T>& items) {
    *this << items.size();
    for (const auto& item : items)
      *this << item;
    return *this;
  }
  // A map is walked in the order of its keys, so the order of insertion makes no difference.
  template <typename Key, typename Value>
  Writer& operator<<(const std::map<Key, Value>& items) {
    *this << items.size();
    for (const auto& [key, value] : items)
      *this << key << value;
    return *this;
  }
  template <typename First, typename Second>
  Writer& operator<<(const std::pair<First, Second>& pair) {
    return *this << pair.first << pair.second;
  }
  // By way of a Blob, which puts the length in front, counted in bytes: u"ab" becomes a 4 and four
  // bytes.
  Writer& operator<<(const std::u16string& text) { return *this << BytesOfText(text); }
  Writer& operator<<(const std::string& text) { return *this << BytesOfText(text); }
  // No length goes in front. That is enough for Raw, whose views have the fixed size of their
  // record's type.
  Writer& operator<<(std::string_view bytes) {
    text_.append(bytes);
    return *this;
  }
  Writer& operator<<(const StoredVariable& variable) {
    return *this << variable.name << variable.guid << variable.attributes << variable.data;
  }

  // Leaves the writer without its text, so each part has a writer of its own.
  std::string Take() { return std::move(text_); }

 private:
  static Blob BytesOfText(const auto& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return {bytes, bytes + text.size() * sizeof text[0]};
  }

  std::string text_;
};

Blob BytesOf(const board::Devices& devices) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&devices);
  return {bytes, bytes + sizeof devices};
}

// A record that holds its items elsewhere, as a list or a pool vector does, compared by its own
// bytes: an item added or left over moves a link, a size or an address, and an emptied one is
// freed (the leak check would stop on one kept).
std::string_view Raw(const auto& record) {
  // The view points into the record itself and has to be used while that lives; Writer copies it
  // at once.
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

// Counts the entries without the head. A head whose link is still null, as before its
// initialization, counts as empty.
size_t Linked(const LIST_ENTRY& head) {
  size_t count = 0;
  for (const LIST_ENTRY* link = head.ForwardLink; link && link != &head; link = link->ForwardLink)
    ++count;
  return count;
}

}  // namespace

// The first call builds the bed and takes a first baseline; later calls return the same object.
KeptForms& KeptForms::Get() {
  // Never destroyed: the bed goes with the program, as a machine that is switched off.
  static KeptForms& kept = *new KeptForms;
  return kept;
}

// A harness that then makes more to keep, such as a form set, calls Started again. Otherwise Reset
// would count that memory as a leak of the first input.
KeptForms::KeptForms() { Started(); }

void KeptForms::Started() {
  startCount_ = forms.bed.memory.AllocationCount();
  block_ = forms.driver.block;
  named_ = forms.driver.named;
  variables_ = forms.bed.variables.all;
  stringIdCacheSerial_ = browser::Browser().stringIdCacheSerial;
  devices_ = BytesOf(forms.bed.devices);
  // Last, as State compares the devices with devices_. Taken earlier, the baseline could record a
  // mismatch, and Leftover would then name the board models after an input that changed nothing.
  started_ = State();
}

void KeptForms::Reset() {
  using namespace browser;
  BrowserPrivateData& browser = Browser();
  FormDriver& driver = forms.driver;

  // As SendForm ends, and as a driver that goes takes its forms with it.
  DestroyAllFormSets();
  if (driver.hiiHandle) {
    VERIFY(Succeeded(RemoveHiiPackages(driver.hiiHandle)));
    // Cleared so that another Reset does not remove the same packages again.
    driver.hiiHandle = nullptr;
  }
  // EFI variables are the browser's own storages, which last as long as it does, and so do the
  // capacities of its lists and its ids of strings, which it drops with their package only while
  // it shows forms. A new browser has none of them.
  browser.storages = {};
  browser.stringIdCaches = {};
  // The caches are emptied first, so none is left with a serial that will now be given out again.
  // If the serial ran on, Leftover would report the string ids.
  browser.stringIdCacheSerial = stringIdCacheSerial_;
  browser.run = {};
  // Counts only what was allocated since Started, and has to come after the browser's lists are
  // dropped, as memory that they still held would count too.
  VERIFY(forms.bed.memory.LiveAllocations(startCount_) == 0);

  // The answers that the input gave, and what was routed back.
  driver.block = block_;
  driver.named = named_;
  // No response differs from an empty one, so the optional itself is emptied.
  driver.fixedResponse.reset();
  forms.bed.variables.all = variables_;
  forms.bed.variables.writes.clear();
  forms.hii.routing.extracted.clear();
  forms.hii.routing.routed.clear();
}

// Gives the name of the first part that differs, or nothing if all are equal. An input that leaves
// a package list behind changes both the database and the memory, and is reported as "the HII
// database", which comes first.
std::optional<std::string> KeptForms::Leftover() const {
  const Digest now = State();
  for (size_t part = 0; part < now.size(); ++part) {
    if (now[part].second != started_[part].second)
      return now[part].first;
  }
  return std::nullopt;
}

// Leftover pairs the parts by their index, so each call has to add the same parts in the same
// order, whatever the state is. A part added under a condition would shift those behind it.
KeptForms::Digest KeptForms::State() const {
  using namespace browser;
  const BrowserPrivateData& browser = Browser();
  const TestBed& bed = forms.bed;
  const FormDriver& driver = forms.driver;
  Digest digest;
  const auto part = [&](const char* name, Writer& writer) {
    digest.emplace_back(name, writer.Take());
  };

  Writer devices;
  // Only whether the bytes still equal the kept copy, so this is true in the baseline and turns
  // false on a change.
  devices << (BytesOf(bed.devices) == devices_);
  part("the board models", devices);

  Writer events;
  // Reset does not set these itself, so a clock that moved on or an event left open shows here.
  events << bed.events.Now().count() << bed.events.Tpl() << bed.events.OpenEvents()
         << bed.events.StepsLeft();
  part("the bed's events", events);

  Writer variables;
  variables << bed.variables.all << bed.variables.writes.size();
  part("the variables", variables);

  Writer database;
  database << forms.hii.database.NotifyCount();
  for (const auto& list : forms.hii.database.Lists()) {
    database << list.handle << list.guid << list.driver << list.packages << list.images.size();
    for (const auto& language : list.languages)
      database << language.tag << language.lastId << language.strings;
  }
  part("the HII database", database);

  Writer routing;
  routing << forms.hii.routing.extracted << forms.hii.routing.routed;
  part("what configuration routing was asked", routing);

  Writer owner;
  // Whether there is a response is written beside its text, since none and an empty one give the
  // same text. A callback can only be tested for being set.
  owner << driver.hiiHandle << driver.block << driver.named << driver.alternativeBlocks
        << driver.fixedResponse.has_value() << driver.fixedResponse.value_or(u"")
        << driver.extractStatus << driver.routeStatus << driver.calls.size()
        << static_cast<bool>(driver.onCall) << driver.actionRequest;
  part("the driver", owner);

  Writer storages;
  storages << browser.storages.size();
  for (const auto& storage : browser.storages)
    storages << storage->type << storage->guid << storage->hiiHandle << storage->initialized;
  part("the browser's storages", storages);

  Writer strings;
  strings << browser.stringIdCacheSerial << browser.stringIdCaches.size();
  for (const auto& cache : browser.stringIdCaches) {
    strings << cache.handle << cache.serial << cache.freeIds.size();
    for (const EFI_STRING_ID id : cache.freeIds)
      strings << id;
  }
  part("the browser's string ids", strings);

  const RunState& run = browser.run;
  Writer runState;
  // Counts are enough for the lists, as Reset replaces the whole run with an empty one.
  runState << run.loadedFormSets.size() << run.activeFormSets.size() << run.currentFormSet
           << run.handles.size() << run.givenHandleCount << run.currentHandleIndex
           << run.pendingHandles.size() << run.pageIds.size() << run.pages.size() << run.hotKeys
           << run.hotKeyCount << run.currentSelection << run.multiHandleRun << run.resetRequired
           << run.exitRequired << run.openedForm.hiiHandle << run.openedForm.formSetGuid
           << run.openedForm.formId << run.retrieved << run.reportedMismatches.size()
           << run.firstDisplay << run.formSetChanged << run.reloadWanted << run.redisplayWanted
           << run.rememberedStatementId << static_cast<bool>(run.retiredFormSet)
           << run.importSources.size() << run.outerRun;
  part("the browser's run", runState);

  const EvaluationState& evaluation = browser.evaluation;
  Writer evaluating;
  // Reset leaves the evaluation alone, so an expression that stops halfway has to unwind the stack
  // and the depth by itself.
  evaluating << evaluation.stack.size() << evaluation.strings.size() << evaluation.depth
             << evaluation.stepsLeft << evaluation.collation << evaluation.userManager
             << evaluation.pcdInfo;
  part("the browser's evaluation", evaluating);

  Writer rest;
  rest << browser.scope << browser.scopeWasSet << browser.exitHandler << browser.sendFormDepth
       << browser.service.currentPage << browser.service.currentStatement
       << Browsing().stringPackageNotify << Browsing().lastClockSecond
       << Browsing().hiddenPagesUnlocked << BrowserPasswordDetails().passwordEmpty
       << BrowserPasswordDetails().confirmationEmpty << BrowserPasswordDetails().confirmationDiffers
       << BrowserPasswordDetails().needsMaster;
  part("the rest of the browser", rest);

  Writer protocols;
  protocols << bed.protocols.Snapshot();
  part("the bed's protocols", protocols);

  Writer smmProtocols;
  smmProtocols << bed.smmProtocols.Snapshot();
  part("the bed's SMM protocols", smmProtocols);

  Writer pcds;
  pcds << bed.pcds.writes;
  part("the bed's PCDs", pcds);

  // The clock is the events' time from the last SetTime, which GetTime shows.
  EFI_TIME clock{};
  // The time starts zeroed because all its bytes are compared, padding included. The cast is
  // needed because GetTime is not const and State is.
  VERIFY(Succeeded(const_cast<FakeRuntime&>(bed.runtime).GetTime(&clock, nullptr)));
  Writer runtime;
  runtime << clock << bed.runtime.wakeupTime << bed.runtime.wakeupEnabled
          << bed.runtime.resets.size() << bed.runtime.capsules;
  for (const auto& reset : bed.runtime.resets)
    runtime << reset.type << reset.status << reset.data;
  part("the bed's runtime services", runtime);

  Writer images;
  images << bed.images.loads.size() << bed.images.watchdogSettings;
  for (const auto& image : bed.images.loads)
    images << image.handle << image.path << image.source << image.bootPolicy << image.started
           << image.unloaded << image.protocol;
  part("the bed's images", images);

  // The configuration tables are counted and pointed to by the system tables themselves.
  Writer tables;
  tables << bed.tables.system << bed.tables.boot << bed.tables.runtime << bed.tables.dxe
         << bed.tables.smm << bed.tables.memorySpace;
  part("the bed's tables", tables);

  Writer smm;
  smm << bed.smm.raised << bed.smm.cpus.size();
  for (const auto& saveState : bed.smm.cpus)
    smm << saveState;
  // The counter is wider than a byte on purpose: a uint8_t would wrap from 0xFF to 0 and the loop
  // would not end.
  for (unsigned command = 0; command <= 0xFF; ++command)
    smm << bed.smm.HasSoftwareHandler(static_cast<uint8_t>(command));
  part("the bed's SMM", smm);

  Writer hardware;
  hardware << bed.hardware.trace.size() << bed.hardware.msrs << bed.hardware.cpuid
           << bed.hardware.interruptsEnabled << bed.hardware.halts << bed.hardware.cacheFlushes;
  part("the bed's hardware", hardware);

  Writer font;
  font << forms.hii.font.extraFont << forms.hii.font.drawn.size();
  for (const auto& drawn : forms.hii.font.drawn)
    font << drawn.text << drawn.x << drawn.y;
  part("the HII font", font);

  EventState& browserEventState = BrowserEvents();
  Writer browserEvents;
  browserEvents << browserEventState.queue.IsEmpty() << Raw(browserEventState.queue)
                << Raw(browserEventState.timers);
  part("the browser's events and timers", browserEvents);

  Writer engines;
  engines << browser.engines.IsAttached() << browser.engines.EngineCount() << Raw(browser.engines)
          << Raw(browser.exportLock);
  part("the browser's engines and export lock", engines);

  Writer history;
  // The raw bytes show a change at either end of a list, but not an entry put between two others,
  // which the counts do.
  history << Raw(browser.extension2) << Linked(browser.extension2.formViewHistory)
          << Linked(browser.extension2.questionOverrides);
  part("the browser's form history", history);

  Writer remaps;
  remaps << BrowserIdRemaps().size();
  for (const IdRemapRecord& remap : BrowserIdRemaps()) {
    // Both counts precede the ids, so that an id cannot pass from one list to the other unseen:
    // {5} and {6} give 1 1 5 6, but {5, 6} and {} give 2 0 5 6.
    remaps << remap.hiiHandle << remap.formSetGuid << remap.stringIds.size()
           << remap.imageIds.size();
    for (const EFI_STRING_ID id : remap.stringIds)
      remaps << id;
    for (const EFI_IMAGE_ID id : remap.imageIds)
      remaps << id;
  }
  part("the browser's import remaps", remaps);

  Writer hotKeys;
  hotKeys << Browsing().registeredHotKeys.size();
  // The help is copied into a string so that its characters are compared; a bare view would go in
  // as an address and a length.
  for (const auto& hotKey : Browsing().registeredHotKeys)
    hotKeys << hotKey.key << hotKey.action << hotKey.defaultId
            << std::u16string{hotKey.help.View()};
  part("the browser's hot keys", hotKeys);

  Writer language;
  language << browser.heldLanguage.has_value();
  if (browser.heldLanguage)
    language << std::string{browser.heldLanguage->Tag()};
  part("the browser's held language", language);

  // Last, so that a part which holds memory is named before the memory is.
  Writer memory;
  // Counts everything alive, not just what came after Started, so it also shows a kept block that
  // an input freed, which the check in Reset cannot see.
  memory << bed.memory.LiveAllocations() << bed.memory.LiveBytes();
  part("the bed's memory", memory);
  return digest;
}

}  // namespace qyx::test
