// The input is a capsule, for the readers of versions, retimer blocks and PE headers.
#include "tests/support/test_bed.h"
#include "update/retimer_fmp/checks/capsule_version.h"
#include "update/retimer_fmp/checks/retimer_sections.h"
#include "update/retimer_fmp/checks/signed_bytes.h"
#include "update/retimer_fmp/link/retimer_nvm.h"

using namespace qyx;
using namespace qyx::retimer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result<Capsule> capsule = Capsule::Parse({data, size});
  if (!capsule)
    return 0;
  const test::TestBed bed;
  GetDeviceCapsuleVersion(*capsule);

  const Result<RetimerSections> sections = FindRetimerSections(*capsule);
  const Result<SignedBytes> signedBytes = SignedBytes::Of(capsule->Body());
  if (sections && signedBytes && signedBytes->Cover(sections->nvmBlock)) {
    const ByteSpan nvm = NvmDataOf(sections->nvm).ValueOr({});
    VERIFY(signedBytes->Cover(nvm));
    Sum8(nvm);
  }
  return 0;
}
