#pragma once

// Due dates and instalments of a document from its payment method.
