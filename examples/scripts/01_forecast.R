# Demand forecast: a linear trend per market and product over the history years, projected
# onto the plan years and one year beyond. SetData in mode 1 adds that extra year to the
# model's set PlanYears.
demand <- vorpa4r::GetData("Demand")
cat(sprintf("Demand history: %d values, %d markets x %d products, years %d-%d\n",
            nrow(demand), length(unique(demand$Markets)), length(unique(demand$Products)),
            min(demand$Years), max(demand$Years)))

planYears <- c(2025L, 2026L, 2027L)
series <- split(demand, list(demand$Markets, demand$Products), drop = TRUE)
fits <- lapply(series, function(history) {
  fit <- lm(Demand ~ Years, data = history)
  list(market = history$Markets[1], product = history$Products[1],
       slope = unname(coef(fit)["Years"]), r2 = summary(fit)$r.squared,
       forecast = unname(predict(fit, newdata = data.frame(Years = planYears))))
})

forecast <- do.call(rbind, lapply(fits, function(f) {
  data.frame(Markets = f$market, Products = f$product, PlanYears = planYears,
             DemandForecast = round(pmax(f$forecast, 0), 1))
}))
trend <- do.call(rbind, lapply(fits, function(f) {
  data.frame(Markets = f$market, Products = f$product, Trend = round(f$slope, 2))
}))
rownames(forecast) <- NULL
rownames(trend) <- NULL

vorpa4r::SetData(forecast, "DemandForecast", 1)
vorpa4r::SetData(trend, "Trend", 0)

fastest <- trend[which.max(trend$Trend), ]
weakest <- fits[[which.min(vapply(fits, function(f) f$r2, numeric(1)))]]
cat(sprintf("Forecast written: %d values for %s\n", nrow(forecast),
            paste(planYears, collapse = ", ")))
cat(sprintf("Fastest growth: %s in %s, %+.1f t per year; least regular: %s in %s (R^2 %.2f)\n",
            fastest$Products, fastest$Markets, fastest$Trend,
            weakest$product, weakest$market, weakest$r2))
