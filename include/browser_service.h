// How display engines read what they draw from the form browser, and send it their events.
#pragma once

#include "include/display_records.h"
#include "platform/runtime/memory.h"

namespace qyx {

struct DisplayEvent;

// Every record or array that a member hands out is new pool memory, which the caller frees. A page,
// statement, question or storage that does not exist gives EFI_NOT_FOUND.
struct BrowserServiceProtocol {
  static constexpr EFI_GUID Guid = "e1c17f13-ba6b-42e5-985a-b4187ca01a3f"_guid;
  static constexpr int32_t AllEngines = -1;

  using Reserved = EFI_STATUS(EFIAPI*)(BrowserServiceProtocol* self);

  uint64_t size;
  // The browser's own records: read them, never free them. Null outside a display.
  PageDisplayRecord* currentPage;
  StatementDisplayRecord* currentStatement;

  // Rebuilds any page but the current one, which ends the life of what earlier copies point to.
  EFI_STATUS(EFIAPI* GetPageData)(BrowserServiceProtocol* self, uint32_t pageId,
                                  PageDisplayRecord** page);
  EFI_STATUS(EFIAPI* GetPageIds)(BrowserServiceProtocol* self, uint32_t* count, uint32_t** pageIds);
  EFI_STATUS(EFIAPI* GetStatementById)(BrowserServiceProtocol* self, uint32_t pageId,
                                       uint32_t statementId, StatementDisplayRecord** statement);
  EFI_STATUS(EFIAPI* GetStatementByQuestionId)(BrowserServiceProtocol* self, uint32_t pageId,
                                               uint16_t questionId,
                                               StatementDisplayRecord** statement);
  EFI_STATUS(EFIAPI* GetQuestionIds)(BrowserServiceProtocol* self, uint32_t pageId, uint32_t* count,
                                     uint16_t** questionIds);
  // The standard, manufacturing and safe default, without those that the question lacks.
  EFI_STATUS(EFIAPI* GetQuestionDefaults)(BrowserServiceProtocol* self, uint32_t pageId,
                                          uint16_t questionId, uint32_t* count,
                                          QuestionDefaultRecord** defaults);
  EFI_STATUS(EFIAPI* GetVarStoreInfo)(BrowserServiceProtocol* self, uint32_t pageId,
                                      uint16_t varStoreId, VarStoreInfoRecord** info);
  EFI_STATUS(EFIAPI* GetVarStoreIds)(BrowserServiceProtocol* self, uint32_t pageId, size_t* count,
                                     uint16_t** varStoreIds);
  Reserved reserved1[3];
  // The array has a zeroed record after the last.
  EFI_STATUS(EFIAPI* GetConsoleDevices)(BrowserServiceProtocol* self, int32_t engineNumber,
                                        uint32_t* count, BrowserConsoleDevice** consoles);
  EFI_STATUS(EFIAPI* GetEngineIds)(BrowserServiceProtocol* self, uint32_t* count,
                                   uint32_t** engineNumbers);
  // Free the result with `FreeSetupMenuInfo`.
  EFI_STATUS(EFIAPI* GetSetupMenuInfo)(BrowserServiceProtocol* self, SetupMenuInfo** menu);
  Reserved reserved2;
  // Queues a copy of the event.
  EFI_STATUS(EFIAPI* SendEvent)(BrowserServiceProtocol* self, const DisplayEvent* event);
  // Sends a copy of the event to its target once, after `interval` units of 100 ns.
  EFI_STATUS(EFIAPI* RegisterTimer)(BrowserServiceProtocol* self, const DisplayEvent* event,
                                    uint64_t interval);
  EFI_STATUS(EFIAPI* LookupQuestionData)(BrowserServiceProtocol* self,
                                         QuestionDataRequest* request);
  // Leaves `*statements` alone when the count is 0.
  EFI_STATUS(EFIAPI* GetChangedQuestions)(BrowserServiceProtocol* self, uint32_t* count,
                                          StatementDisplayRecord** statements);
  // Loads the form set when it is not the current one.
  EFI_STATUS(EFIAPI* GetPageDataByFormSet)(BrowserServiceProtocol* self,
                                           const EFI_GUID* formSetGuid, uint16_t formId,
                                           PageDisplayRecord** page);
};
static_assert(sizeof(BrowserServiceProtocol) == 184);
static_assert(offsetof(BrowserServiceProtocol, GetConsoleDevices) == 24 + 8 * 11);
static_assert(offsetof(BrowserServiceProtocol, SendEvent) == 24 + 8 * 15);

inline void FreeSetupMenuInfo(SetupMenuInfo* menu) {
  if (menu == nullptr)
    return;
  FreePool(menu->title);
  FreePool(menu->subtitle);
  FreePool(menu->pages);
  FreePool(menu);
}

struct SetupMenuDeleter {
  void operator()(SetupMenuInfo* menu) const { FreeSetupMenuInfo(menu); }
};
using OwnedSetupMenu = std::unique_ptr<SetupMenuInfo, SetupMenuDeleter>;

}  // namespace qyx
