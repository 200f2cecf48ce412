# Plant report: how much of each plant's capacity the allocation uses, per product and in
# total, with a status line per plant for its manager.
shipment <- vorpa4r::GetData("Shipment")
capacity <- vorpa4r::GetData("Capacity")
manager <- vorpa4r::GetData("PlantManager")

shipped <- aggregate(Shipment ~ Plants + Products, data = shipment, FUN = sum)
use <- merge(capacity, shipped, by = c("Plants", "Products"), all.x = TRUE)
use$Shipment[is.na(use$Shipment)] <- 0
use$Utilisation <- round(use$Shipment / use$Capacity, 3)
vorpa4r::SetData(use[, c("Plants", "Products", "Utilisation")], "Utilisation", 0)

plants <- aggregate(cbind(Shipment, Capacity) ~ Plants, data = use, FUN = sum)
plants <- merge(plants, manager, by = "Plants")
fullest <- use[order(-use$Utilisation), ]
fullest <- fullest[!duplicated(fullest$Plants), c("Plants", "Products", "Utilisation")]
plants <- merge(plants, fullest, by = "Plants")
plants$PlantStatus <- sprintf("%.0f%% used overall, %s at %.0f%%%s; contact %s",
                              100 * plants$Shipment / plants$Capacity, plants$Products,
                              100 * plants$Utilisation,
                              ifelse(plants$Utilisation >= 0.95, " (at its limit)", ""),
                              plants$PlantManager)
vorpa4r::SetData(plants[, c("Plants", "PlantStatus")], "PlantStatus", 0)

print(plants[, c("Plants", "Shipment", "Capacity")], row.names = FALSE)
