#include "engine/net/http_probe.h"

#include <curl/curl.h>

#include <thread>

namespace engine {

std::shared_ptr<HttpProbe> HttpProbe::Head(const std::string& url, float timeoutSeconds) {
  std::shared_ptr<HttpProbe> probe(new HttpProbe());
  // The thread keeps the probe alive, so a caller that stops waiting never blocks on it.
  std::thread([probe, url, timeoutSeconds] { probe->Run(url, timeoutSeconds); }).detach();
  return probe;
}

void HttpProbe::Run(std::string url, float timeoutSeconds) {
  Result outcome;
  CURL* curl = url.empty() ? nullptr : curl_easy_init();
  if (curl == nullptr) {
    outcome.protocolError = true;
  } else {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0f));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT ||
               code == CURLE_WEIRD_SERVER_REPLY) {
      outcome.protocolError = true;
    } else {
      outcome.networkError = true;
    }
    curl_easy_cleanup(curl);
  }
  result_ = outcome;
  done_.store(true, std::memory_order_release);
}

}  // namespace engine
