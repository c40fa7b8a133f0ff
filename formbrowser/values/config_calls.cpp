#include "formbrowser/values/config_calls.h"

#include "formbrowser/browser.h"
#include "formbrowser/waypoints.h"

namespace qyx::browser {
namespace {

using enum WaypointStatus;

bool SkipsCall(WaypointStatus answer) {
  return answer == SkipDefault || answer == TakeDataAndResult;
}

// What the call has come to so far.
struct CallbackOutcome {
  EFI_STATUS result = EFI_UNSUPPORTED;
  EFI_BROWSER_ACTION_REQUEST actionRequest = EFI_BROWSER_ACTION_REQUEST_NONE;
};

enum class Moment : uint8_t { Before, After };

bool TakesData(Moment moment, WaypointStatus answer) {
  return answer == TakeData || (moment == Moment::Before && answer == TakeDataAndResult);
}

bool TakesResult(Moment moment, WaypointStatus answer) {
  return answer == (moment == Moment::Before ? TakeDataAndResult : TakeData);
}

Result<WaypointStatus> OfferCallback(Moment moment, const ConfigAccessCall& call,
                                     CallbackOutcome& outcome) {
  auto value = TRY(Bytes::From(call.value));
  CallbackData data{.action = call.action,
                    .questionId = call.questionId,
                    .type = call.type,
                    .value = value.data(),
                    .actionRequest = Failed(outcome.result) ? 0 : outcome.actionRequest,
                    .result = outcome.result,
                    .formSetGuid = call.formSetGuid,
                    .formId = call.formId};
  const WaypointStatus answer =
      Trigger(moment == Moment::Before ? CallbackBeforeWaypoint : CallbackAfterWaypoint, data);
  if (TakesData(moment, answer)) {
    outcome.actionRequest = data.actionRequest;
    std::ranges::copy(value, call.value.begin());
  }
  if (TakesResult(moment, answer))
    outcome.result = data.result;
  return answer;
}

// The handlers borrow `results`, unless they answer that they have replaced them.
WaypointStatus OfferExtractConfig(Moment moment, const String& request, const char16_t*& progress,
                                  String& results, EFI_STATUS& result) {
  ExtractConfigData data{.request = request.CString(),
                         .progress = Failed(result) ? nullptr : progress,
                         .results = results.data(),
                         .result = result};
  const WaypointStatus answer = Trigger(
      moment == Moment::Before ? ExtractConfigBeforeWaypoint : ExtractConfigAfterWaypoint, data);
  if (TakesData(moment, answer)) {
    progress = data.progress;
    (void)results.Release();
    results = String::Adopt(data.results);
  }
  if (TakesResult(moment, answer))
    result = data.result;
  return answer;
}

WaypointStatus OfferRouteConfig(Moment moment, const String& configuration,
                                const char16_t* progress, EFI_STATUS& result) {
  RouteConfigData data{.configuration = configuration.CString(),
                       .progress = Failed(result) ? nullptr : progress,
                       .result = result};
  const WaypointStatus answer = Trigger(
      moment == Moment::Before ? RouteConfigBeforeWaypoint : RouteConfigAfterWaypoint, data);
  if (TakesResult(moment, answer))
    result = data.result;
  return answer;
}

}  // namespace

Result<EFI_BROWSER_ACTION_REQUEST> CallConfigAccessCallback(
    EFI_HII_CONFIG_ACCESS_PROTOCOL& configAccess, const ConfigAccessCall& call) {
  const WaypointSwitches& switches = Browser().settings.waypoints;
  CallbackOutcome outcome;
  if (!switches.callbackBefore || !SkipsCall(TRY(OfferCallback(Moment::Before, call, outcome)))) {
    outcome.result = configAccess.Callback(&configAccess, call.action, call.questionId, call.type,
                                           reinterpret_cast<EFI_IFR_TYPE_VALUE*>(call.value.data()),
                                           &outcome.actionRequest);
  }
  if (switches.callbackAfter)
    TRY(OfferCallback(Moment::After, call, outcome));
  TRY(outcome.result);
  return outcome.actionRequest;
}

Result<String> CallExtractConfig(const String& request) {
  const WaypointSwitches& switches = Browser().settings.waypoints;
  const EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Browser().configRouting;
  const char16_t* progress = nullptr;
  String results;
  EFI_STATUS result = EFI_UNSUPPORTED;

  const bool skip =
      switches.extractConfigBefore &&
      SkipsCall(OfferExtractConfig(Moment::Before, request, progress, results, result));
  if (!skip && routing != nullptr) {
    char16_t* text = nullptr;
    result = routing->ExtractConfig(routing, request.CString(), &progress, &text);
    results = String::Adopt(Succeeded(result) ? text : nullptr);
  }
  if (switches.extractConfigAfter)
    OfferExtractConfig(Moment::After, request, progress, results, result);
  TRY(result);
  return results;
}

EFI_STATUS CallRouteConfig(const String& configuration) {
  const WaypointSwitches& switches = Browser().settings.waypoints;
  const EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Browser().configRouting;
  const char16_t* progress = nullptr;
  EFI_STATUS result = EFI_UNSUPPORTED;

  const bool skip = switches.routeConfigBefore &&
                    SkipsCall(OfferRouteConfig(Moment::Before, configuration, progress, result));
  if (!skip && routing != nullptr)
    result = routing->RouteConfig(routing, configuration.CString(), &progress);
  if (switches.routeConfigAfter)
    OfferRouteConfig(Moment::After, configuration, progress, result);
  return result;
}

}  // namespace qyx::browser
