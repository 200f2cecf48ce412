\name{SetData}
\alias{SetData}
\title{Replace All Values of a Vorpa Identifier}
\description{
  Replaces all values of a parameter or variable by the rows of a data frame, or assigns a
  scalar from the first value of an R object.
}
\usage{
SetData(data, identifierName, modeForUnknownElements)
}
\arguments{
  \item{data}{a data frame (or an object \code{as.data.frame} accepts) whose columns are
    matched to the index positions and the value by position; names are not looked at.}
  \item{identifierName}{a character string: the identifier's name, prefix included.}
  \item{modeForUnknownElements}{\code{0}: a label that a domain set lacks is an error;
    \code{1}: such a label is added to the set.}
}
\details{
  Every row is translated and checked before the identifier is changed: a wrong label, a
  missing integer or a value of the wrong type leaves the identifier's values as they were.
  Labels added in mode 1 stay in their sets. When the engine refuses to add a label (one its
  set cannot hold, such as an integer outside -1073741821 to 1073741825), the error gives
  the engine's reason. \code{""} as the value of an element-valued identifier means no
  element.
}
\value{
  \code{NULL}, invisibly.
}
\seealso{\code{\link{GetData}}}
\examples{
try(SetData(data.frame(), "Rate", 2))  # the mode must be 0 or 1
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpa(engine)
  OpenProject(system.file("extdata", "transport.json", package = "vorpa4r"))
  SetData(data.frame(Cities = c("Paris", "Rome"), Rate = c(0.5, 0.75)), "Rate", 0)
  SetData(data.frame(Cities = "Madrid", Rate = 1), "Rate", 1)
  GetData("Rate")
  SetData(4.5, "Budget", 0)
  CloseProject()
}
}
