# UpdateData, on both engine roads: the given rows change, every other value stays.

for (road in names(engine_roads())) {
  engine <- engine_roads()[[road]]

  test_that(paste("UpdateData assigns only the given rows, road", road), {
    open_model(engine = engine)
    before <- GetData("Distance")
    UpdateData(data.frame(c = c("Paris", "Berlin"), d = c("Zürich", "Berlin"), v = c(9, 3)),
               "Distance", 0)
    after <- sorted(GetData("Distance"))
    expected <- sorted(rbind(before[!(before$Cities == "Paris" & before$Cities.1 == "Zürich"), ],
                             data.frame(Cities = "Berlin", Cities.1 = "Berlin", Distance = 3),
                             data.frame(Cities = "Paris", Cities.1 = "Zürich", Distance = 9)))
    expect_identical(after, expected)
    # The default removes a value; the last of two rows for one tuple counts.
    UpdateData(data.frame(c = c("Berlin", "Amsterdam", "Amsterdam"),
                          d = c("Berlin", "Berlin", "Berlin"), v = c(0, 1, 2)), "Distance", 0)
    d <- GetData("Distance")
    expect_false(any(d$Cities == "Berlin" & d$Cities.1 == "Berlin"))
    expect_identical(d$Distance[d$Cities == "Amsterdam" & d$Cities.1 == "Berlin"], 2)
    # Every kind of value; mode 1 adds labels; zero rows change nothing.
    UpdateData(data.frame(Cities = "Paris", Motto = "Paris sera toujours Paris"), "Motto", 0)
    expect_identical(GetData("Motto")$Motto, c("Paris sera toujours Paris", "Grüezi"))
    UpdateData(data.frame(Cities = "Berlin", n = "Paris"), "Nearest", 0)
    expect_identical(nrow(GetData("Nearest")), 3L)
    UpdateData(data.frame(h = "Zürich", Years = 2030L, s = 4L), "Stock", 1)
    expect_identical(sorted(GetData("Stock"))$Stock, c(7L, -3L, 12L, 4L))
    stock <- GetData("Stock")
    UpdateData(stock[0, ], "Stock", 0)
    expect_identical(GetData("Stock"), stock)
    UpdateData(8.25, "Budget", 0)
    expect_identical(GetData("Budget"), 8.25)
    CloseProject()
  })

  test_that(paste("UpdateData checks like SetData and is all or nothing, road", road), {
    open_model(engine = engine)
    expect_error(UpdateData(data.frame(), "Distance", 2), "either 0 or 1")
    before <- GetData("Distance")
    expect_error(UpdateData(data.frame(c = c("Paris", "Atlantis"), d = "Paris", v = 1:2),
                            "Distance", 0), "label Atlantis in Set Cities")
    expect_error(UpdateData(data.frame(c = "Paris", d = "Paris"), "Distance", 0),
                 "Column mismatch")
    expect_identical(GetData("Distance"), before)
    expect_error(UpdateData(data.frame(Cities = "Paris", Open = 2L), "Open", 0),
                 "does not fit binary identifier Open")
    # The engine refuses the second value: the first one written gets its old value back,
    # and a tuple that held nothing holds nothing again.
    for (case in list(list("Distance", data.frame(c = c("Amsterdam", "Paris", "Zürich"),
                                                  d = c("Berlin", "Berlin", "Paris"), v = 1:3)),
                      list("Motto", data.frame(Cities = c("Zürich", "Berlin"),
                                               m = c("neu", strrep("lang ", 100)))))) {
      before <- GetData(case[[1]])
      arm_engine_refusal(2, engine)
      expect_error(UpdateData(case[[2]], case[[1]], 0), "armed failure")
      expect_identical(GetData(case[[1]]), before, info = case[[1]])
    }
    arm_engine_refusal(0, engine)
    # An engine that goes on refusing cannot take the old values back either: the failure
    # says so, instead of letting the caller believe the identifier unchanged.
    before <- GetData("Distance")
    start <- live_handles()
    for (write in list(SetData, UpdateData)) {
      arm_engine_refusal(2, engine, persisting = TRUE)
      expect_error(write(data.frame(c = c("Amsterdam", "Paris", "Zürich"),
                                    d = c("Berlin", "Zürich", "Paris"), v = 1:3), "Distance", 0),
                   paste("armed failure); the values it replaced could not all be put back",
                         "either, so the identifier may hold some of the new values"),
                   fixed = TRUE)
      arm_engine_refusal(0, engine)
      expect_false(identical(GetData("Distance"), before))
      SetData(before, "Distance", 0)
      expect_identical(GetData("Distance"), before)
    }
    expect_lte(live_handles(), start)
    CloseProject()
  })
}
