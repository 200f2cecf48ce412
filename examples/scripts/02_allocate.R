# Allocation for the first plan year: every market's forecast demand for a product goes to
# the nearest plant that still has capacity for it, largest orders first. Writes the
# shipments, each market's main supplier per product and the total transport cost.
forecast <- vorpa4r::GetData("DemandForecast")
distance <- vorpa4r::GetData("Distance")
capacity <- vorpa4r::GetData("Capacity")
preferred <- vorpa4r::GetData("PreferredPlant")
costPerTonneKm <- vorpa4r::GetData("CostPerTonneKm")

planYear <- min(forecast$PlanYears)
orders <- forecast[forecast$PlanYears == planYear, ]
orders <- orders[order(-orders$DemandForecast), ]
cat(sprintf("Allocating %d orders for %d, %.0f t in total\n",
            nrow(orders), planYear, sum(orders$DemandForecast)))

left <- setNames(as.numeric(capacity$Capacity), paste(capacity$Plants, capacity$Products))
shipments <- list()
for (i in seq_len(nrow(orders))) {
  market <- orders$Markets[i]
  product <- orders$Products[i]
  rest <- orders$DemandForecast[i]
  routes <- distance[distance$Markets == market, ]
  routes <- routes[order(routes$Distance), ]
  for (j in seq_len(nrow(routes))) {
    key <- paste(routes$Plants[j], product)
    available <- if (is.na(left[key])) 0 else left[[key]]
    amount <- min(rest, available)
    if (amount > 0) {
      shipments[[length(shipments) + 1]] <- data.frame(
        Plants = routes$Plants[j], Markets = market, Products = product,
        Shipment = amount, Distance = routes$Distance[j])
      left[[key]] <- available - amount
      rest <- rest - amount
    }
    if (rest <= 0) break
  }
  if (rest > 0) cat(sprintf("  short of %.1f t %s for %s\n", rest, product, market))
}
shipment <- do.call(rbind, shipments)

vorpa4r::SetData(shipment[, c("Plants", "Markets", "Products", "Shipment")], "Shipment", 0)
cost <- sum(shipment$Shipment * shipment$Distance) * costPerTonneKm
vorpa4r::SetData(cost, "TransportCost", 0)

main <- shipment[order(-shipment$Shipment), ]
main <- main[!duplicated(main[, c("Markets", "Products")]), ]
vorpa4r::SetData(main[, c("Markets", "Products", "Plants")], "ServedBy", 0)

# The element parameter's value column is named after its range set, Plants.
names(preferred) <- c("Markets", "Preferred")
check <- merge(main, preferred, by = "Markets")
cat(sprintf("%d shipments, transport cost %.0f; %d of %d orders served mainly by the preferred plant\n",
            nrow(shipment), cost, sum(check$Plants == check$Preferred), nrow(check)))
