#include "engine/net/http_probe.h"

#include <string>
#include <thread>

#include "engine/net/curl_library_internal.h"

namespace engine {

std::shared_ptr<HttpProbe> HttpProbe::Head(const std::string& url, float timeoutSeconds) {
  std::shared_ptr<HttpProbe> probe(new HttpProbe());
  // The thread keeps the probe alive, so a caller that stops waiting never blocks on it.
  std::thread([probe, url, timeoutSeconds] { probe->Run(url, timeoutSeconds); }).detach();
  return probe;
}

void HttpProbe::Run(std::string url, float timeoutSeconds) {
  Result outcome;
  std::string error;
  const std::shared_ptr<const CurlLibrary> library =
      url.empty() ? nullptr : CurlLibrary::Open(error);
  CURL* curl = library ? library->easyInit() : nullptr;
  if (curl == nullptr) {
    outcome.protocolError = true;
  } else {
    library->easySetopt(curl, CURLOPT_URL, url.c_str());
    library->easySetopt(curl, CURLOPT_NOBODY, 1L);
    library->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Limits the whole request, connecting included: 2.5 seconds becomes 2500.
    library->easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0f));
    library->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode code = library->easyPerform(curl);
    // An HTTP error such as 404 also lands here, since the server did answer. Redirects are not
    // followed, so a 301 is reported as 301.
    if (code == CURLE_OK) {
      library->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT ||
               code == CURLE_WEIRD_SERVER_REPLY) {
      outcome.protocolError = true;
    } else {
      outcome.networkError = true;
    }
    library->easyCleanup(curl);
  }
  result_ = outcome;
  // Must come after result_ is written: the release store makes the result visible to a thread
  // that reads done_ as true with acquire order.
  done_.store(true, std::memory_order_release);
}

}  // namespace engine
