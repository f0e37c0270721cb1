/*
 * Writes squid and stunnel configurations into each KitServer's own folder. It starts the program
 * through process_, which waits until the port taken in the base class accepts connections. Both
 * programs are kept in the foreground, so the forked child stays the server that is stopped.
 */
#include "tests/net/kit/ProxyServers.h"

#include <sys/stat.h>

namespace nettest {

SquidServer::SquidServer(Mode mode, std::uint16_t originPort) : KitServer("squid", "access.log") {
  const std::string& d = folder_;
  // Started as root, squid works as its own user: it must be able to write its folder.
  ::chmod(d.c_str(), 0777);
  std::string conf;
  if (mode == Mode::Accelerator) {
    // As accelerator squid listens as a site and passes each request to the peer named origin on
    // originPort.
    conf += "http_port 127.0.0.1:" + std::to_string(port_) + " accel defaultsite=127.0.0.1 no-vhost\n";
    conf += "cache_peer 127.0.0.1 parent " + std::to_string(originPort) + " 0 no-query originserver name=origin\n";
    conf += "cache_peer_access origin allow all\n";
  } else {
    conf += "http_port 127.0.0.1:" + std::to_string(port_) + "\n";
  }
  // http_access rules apply in order: destinations off the loopback are denied first, then
  // requests that passed NTLM are allowed, and the rest are denied.
  conf += "visible_hostname rv-test\npid_filename " + d + "/squid.pid\ncache_log " + d +
          "/cache.log\naccess_log stdio:" + d + "/access.log\ncoredump_dir " + d +
          "\n"
          // Nothing kept, nothing asked of the network beyond the loopback, and a quick stop.
          "cache deny all\ncache_mem 8 MB\nshutdown_lifetime 0 seconds\npinger_enable off\n"
          "dns_nameservers 127.0.0.1\nnetdb_filename none\n"
          "auth_param ntlm program /usr/lib/squid/ntlm_fake_auth\nauth_param ntlm children 2\n"
          "acl authed proxy_auth REQUIRED\nacl loopback dst 127.0.0.0/8\n"
          "http_access deny !loopback\nhttp_access allow authed\nhttp_access deny all\n";
  writeFile(d + "/squid.conf", conf);
  // -N keeps squid in the foreground under the forked child.
  process_.start({"squid", "-N", "-f", d + "/squid.conf"}, d, port_);
}

StunnelServer::StunnelServer(std::uint16_t innerPort) : KitServer("stunnel", "stunnel.log") {
  const std::string& d = folder_;
  const TestCertificates& c = TestCertificates::shared();
  // The [proxy] service takes TLS on port_ with the shared server certificate and key, and
  // connects in plain to innerPort.
  writeFile(d + "/stunnel.conf", "foreground = yes\npid =\noutput = " + d +
                                     "/stunnel.log\n[proxy]\naccept = 127.0.0.1:" + std::to_string(port_) +
                                     "\nconnect = 127.0.0.1:" + std::to_string(innerPort) +
                                     "\ncert = " + c.server_cert + "\nkey = " + c.server_key + "\n");
  process_.start({"stunnel4", d + "/stunnel.conf"}, d, port_);
}

}  // namespace nettest
