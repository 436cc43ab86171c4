#pragma once

// Where the maker's services live unless the settings say otherwise.
namespace web::service_addresses {

inline constexpr const char* defaultServiceBase = "https://varnolt.example/service/";
inline constexpr const char* defaultStatisticsBase = "https://varnolt.example/";

} // namespace web::service_addresses
